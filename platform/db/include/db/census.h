// Process-wide census of the engine's data sets, for leak checks: a query counts from a
// successful open until its close (or destruction). Cheap and always on.
#pragma once

#include <QStringList>

namespace db {

// Number of queries open right now, in every session and database.
int openDataSetCount();

// The open queries' statements, each folded to one line and cut to its first 80 characters,
// in the order they were opened: names the data set that a leak check found still open.
QStringList openDataSets();

}  // namespace db
