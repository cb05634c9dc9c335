// Oracle's aggregates on SQLite: SUM and AVG read text as Oracle converts it and refuse what is
// no number (ORA-01722), where SQLite's count it as 0; ora_single_row gives a scalar subquery's
// only value and refuses a second row (ORA-01427).
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

// Throws db::Error when SQLite refuses a registration.
void registerAggregateFunctions(sqlite3* db);

}  // namespace db::sqlite
