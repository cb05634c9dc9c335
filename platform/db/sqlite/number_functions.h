// Oracle's number functions on SQLite: ROUND and TRUNC (of numbers and dates), MOD, the
// conversions TO_NUMBER and TO_CHAR, and the comparisons GREATEST, LEAST and NVL2.
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

// Rounds half away from zero (or truncates) on the decimal digits of `value`, as a NUMBER.
double roundDecimal(double value, int places, bool truncate = false);
// The same through decimal text: the value's 15 significant digits, as a decimal NUMBER holds
// them, rounded at `places` and read back. roundDecimal's fallback and its reference.
double roundDecimalText(double value, int places, bool truncate);

// Throws db::Error when SQLite refuses a registration.
void registerNumberFunctions(sqlite3* db);

}  // namespace db::sqlite
