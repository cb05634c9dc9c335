// Checks on the files the engine writes.
#pragma once

#include <QString>

namespace report {

// Throws report::Error when `path` names something that exists and is not a regular file
// (a device, FIFO, socket or directory, also through a symbolic link): an atomic save would
// rename its temporary file over it. A missing target passes.
void refuseNonRegularTarget(const QString& path);

}  // namespace report
