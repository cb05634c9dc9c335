// Oracle's scalar math functions and LENGTH on SQLite, under the names SQLite's built-ins have:
// text that is no number raises ORA-01722 and an argument outside a function's domain ORA-01428,
// where SQLite's own give 0 or NULL.
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

// Throws db::Error when SQLite refuses a registration.
void registerMathFunctions(sqlite3* db);

}  // namespace db::sqlite
