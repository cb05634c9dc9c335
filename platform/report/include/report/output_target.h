// Where the engine's files go, and the checks on them.
#pragma once

#include <QString>

namespace report {

// Replaces "($MyDocuments)" (and a backslash right after it) by the documents folder and a
// slash; the rest of the path is kept as it is.
QString expandPathMacros(const QString& path);

// When `path` names a file directly in the user's documents folder (the one the desktop names,
// or ~/Documents), creates that folder if it is missing, as a fresh account has none. Any other
// folder is left as it is.
void ensureDocumentsFolderFor(const QString& path);

// Throws report::Error when `path` names something that exists and is not a regular file
// (a device, FIFO, socket or directory, also through a symbolic link): an atomic save would
// rename its temporary file over it. A missing target passes.
void refuseNonRegularTarget(const QString& path);

}  // namespace report
