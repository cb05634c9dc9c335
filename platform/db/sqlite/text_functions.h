// Oracle's text functions on SQLite, '' being NULL in every argument and result: REPLACE,
// LTRIM, RTRIM, TRIM, LPAD, RPAD, TRANSLATE, INITCAP, ASCII, CHR, CONCAT and INSTR.
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

// Throws db::Error when SQLite refuses a registration.
void registerTextFunctions(sqlite3* db);

}  // namespace db::sqlite
