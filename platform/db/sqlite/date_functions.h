// Oracle's date functions over the stored form of dates: ADD_MONTHS, LAST_DAY, MONTHS_BETWEEN,
// NEXT_DAY, and TRUNC and ROUND of a date.
#pragma once

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

namespace db::sqlite {

// TRUNC (round false) or ROUND of a date to the unit its format names ("DD" when empty):
// DD, MM, YYYY, Q, HH, MI, D/DY/DAY (the week's Sunday), IW (its Monday). Throws Failure
// ORA-01821 for another format.
QDateTime truncDate(const QDateTime& date, const QString& format, bool round);

// Throws db::Error when SQLite refuses a registration.
void registerDateFunctions(sqlite3* db);

}  // namespace db::sqlite
