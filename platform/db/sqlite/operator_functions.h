// SQL functions behind the rewritten operators: Oracle's arithmetic on numbers, numeric text and
// dates (ora_arith), and DECODE's matching of a value evaluated once (ora_decode).
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

// Throws db::Error when SQLite refuses a registration.
void registerOperatorFunctions(sqlite3* db);

}  // namespace db::sqlite
