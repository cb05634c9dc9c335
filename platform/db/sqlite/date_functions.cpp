/*
 * Computes Oracle's date arithmetic on QDateTime values: dateArgument reads an SQLite argument,
 * and resultDate hands a date back. Truncation and rounding go through one chain: unitOf maps the
 * format to a unit, startOf finds where that unit begins, and halfway and nextStart decide whether
 * to move up to the following one. Bad input is thrown as Failure, so the SQL functions are
 * registered inside the strict wrapper rather than bare.
 */
#include "date_functions.h"

#include <cmath>

#include "function_values.h"
#include "rewriter.h"

namespace db::sqlite {

namespace {

enum class Unit { Day, Month, Year, Quarter, Hour, Minute, Week, IsoWeek };

// The whole format must name one unit, whatever its case and outer spaces: " mm " is Month, while
// "MM/YYYY" raises ORA-01821.
Unit unitOf(const QString& format) {
    const QString f = format.trimmed().toUpper();
    if (f.isEmpty() || f == u"DD" || f == u"DDD" || f == u"J") return Unit::Day;
    if (f == u"MM" || f == u"MON" || f == u"MONTH" || f == u"RM") return Unit::Month;
    if (f == u"YYYY" || f == u"SYYYY" || f == u"YYY" || f == u"YY" || f == u"Y" || f == u"YEAR" ||
        f == u"SYEAR")
        return Unit::Year;
    if (f == u"Q") return Unit::Quarter;
    if (f == u"HH" || f == u"HH12" || f == u"HH24") return Unit::Hour;
    if (f == u"MI") return Unit::Minute;
    if (f == u"D" || f == u"DY" || f == u"DAY") return Unit::Week;
    if (f == u"IW") return Unit::IsoWeek;
    throw Failure{"ORA-01821: date format not recognized"};
}

QDateTime startOf(const QDateTime& d, Unit unit) {
    const QDate day = d.date();
    switch (unit) {
        case Unit::Day:
            return QDateTime(day, QTime(0, 0));
        case Unit::Month:
            return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
        case Unit::Year:
            return QDateTime(QDate(day.year(), 1, 1), QTime(0, 0));
        case Unit::Quarter:
            // Integer division finds the quarter's first month: August gives (8 - 1) / 3 * 3 + 1 =
            // 7, July.
            return QDateTime(QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
        case Unit::Hour:
            return QDateTime(day, QTime(d.time().hour(), 0));
        case Unit::Minute:
            return QDateTime(day, QTime(d.time().hour(), d.time().minute()));
        case Unit::Week:  // Sunday starts the week
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so a Sunday
            // stays and a Wednesday goes back 3 days.
            return QDateTime(day.addDays(-(day.dayOfWeek() % 7)), QTime(0, 0));
        case Unit::IsoWeek:
            // Monday moves by 0 days and Sunday by -6, to the Monday before it.
            return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(0, 0));
    }
    return d;
}

// Expects a result of startOf: from the 1st, adding months never meets a day the target month
// lacks.
QDateTime nextStart(const QDateTime& start, Unit unit) {
    switch (unit) {
        case Unit::Day:
            return start.addDays(1);
        case Unit::Month:
            return start.addMonths(1);
        case Unit::Year:
            return start.addYears(1);
        case Unit::Quarter:
            return start.addMonths(3);
        case Unit::Hour:
            return start.addSecs(3600);
        case Unit::Minute:
            return start.addSecs(60);
        case Unit::Week:
        case Unit::IsoWeek:
            return start.addDays(7);
    }
    return start;
}

// The point from which ROUND goes up: noon, the 16th, the 1st of July, the 16th of the
// quarter's second month, half an hour or minute, Thursday noon of the week.
QDateTime halfway(const QDateTime& start, Unit unit) {
    switch (unit) {
        case Unit::Month:
            return start.addDays(15);
        case Unit::Year:
            return start.addMonths(6);
        case Unit::Quarter:
            return start.addMonths(1).addDays(15);
        case Unit::Week:
        case Unit::IsoWeek:
            // Three and a half days: Thursday noon when the week starts on Monday, Wednesday noon
            // when it starts on Sunday.
            return start.addSecs(3 * 86400 + 43200);
        default:
            return start.addSecs(start.secsTo(nextStart(start, unit)) / 2);
    }
}

QDateTime dateArgument(sqlite3_value* v) {
    QDateTime d;
    if (!valueDate(v, &d))
        throw Failure{"ORA-01858: a non-numeric character was found where a numeric was expected"};
    return d;
}

bool isLastDay(const QDate& d) {
    return d.day() == d.daysInMonth();
}

// ADD_MONTHS(d, n): the last day of a month stays the last day.
void addMonthsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QDateTime d = dateArgument(argv[0]);
    // Drops the fraction towards zero: 1.9 counts as 1 and -1.9 as -1.
    const double n = std::trunc(valueNumber(argv[1]).value());
    // Written as a negation so that NaN is refused too; the bound also keeps the cast to int below
    // in range.
    if (!(std::fabs(n) < 120000))
        throw Failure{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
    // Qt shortens the day where the month is too short: 30 January plus 1 gives the end of
    // February. The next line covers the opposite case, where 28 February 2023 plus 1 must become
    // 31 March, not 28 March.
    QDate moved = d.date().addMonths(static_cast<int>(n));
    if (isLastDay(d.date())) moved = QDate(moved.year(), moved.month(), moved.daysInMonth());
    resultDate(ctx, QDateTime(moved, d.time()));
}

// Keeps the time of day: 10 February 2024 14:30 gives 29 February 2024 14:30.
void lastDayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QDateTime d = dateArgument(argv[0]);
    resultDate(
        ctx, QDateTime(QDate(d.date().year(), d.date().month(), d.date().daysInMonth()), d.time()));
}

// MONTHS_BETWEEN(a, b): whole months when the days of month are equal or both are last days;
// otherwise the difference of days counts in months of 31 days.
void monthsBetweenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QDateTime a = dateArgument(argv[0]), b = dateArgument(argv[1]);
    const double months =
        (a.date().year() - b.date().year()) * 12.0 + (a.date().month() - b.date().month());
    // The times of day are ignored here, so the result is a whole number.
    if (a.date().day() == b.date().day() || (isLastDay(a.date()) && isLastDay(b.date())))
        return resultDouble(ctx, months);
    // May be negative and then reduces the months: from 16 January to 1 March, both at midnight,
    // it is 2 - 15/31, about 1.516.
    const double seconds =
        (a.date().day() - b.date().day()) * 86400.0 +
        (a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / 1000.0;
    sqlite3_result_double(ctx, months + seconds / (31.0 * 86400.0));
}

// Day of week 1 (Monday) to 7 of an English or Portuguese day name or its abbreviation.
int weekdayOf(const QString& name) {
    // Both lists run from Monday, so that index + 1 matches Qt's dayOfWeek.
    static const char* const english[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                          "FRIDAY", "SATURDAY", "SUNDAY"};
    static const char* const portuguese[] = {"SEGUNDA", "TERÇA",  "QUARTA", "QUINTA",
                                             "SEXTA",   "SÁBADO", "DOMINGO"};
    const QString n = name.trimmed().toUpper();
    // Shorter names could fit two days, as "T" does Tuesday and Thursday. From three letters on,
    // any beginning of an English name will do; a Portuguese one must be whole, whole with
    // "-FEIRA", or exactly three letters.
    if (n.size() >= 3)
        for (int i = 0; i < 7; ++i) {
            const QString e = QString::fromUtf8(english[i]), p = QString::fromUtf8(portuguese[i]);
            if (e.startsWith(n) || n == p || n == p + QStringLiteral("-FEIRA") ||
                (n.size() == 3 && p.startsWith(n)))
                return i + 1;
        }
    throw Failure{"ORA-01846: not a valid day of the week"};
}

// NEXT_DAY(d, name): the first later date that falls on that day of the week.
void nextDayFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QDateTime d = dateArgument(argv[0]);
    const int wanted = weekdayOf(QString::fromUtf8(valueText(argv[1])));
    // Adding 7 keeps the remainder from going negative: from Wednesday (3) to Monday (1) it is (1
    // - 3 + 7) % 7 = 5 days. A result of 0 means the same weekday, which must move a full week to
    // be later.
    int ahead = (wanted - d.date().dayOfWeek() + 7) % 7;
    if (ahead == 0) ahead = 7;
    resultDate(ctx, d.addDays(ahead));
}

// ora_extract(unit, d): EXTRACT(unit FROM d) of a date.
void extractFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QByteArray unit = valueText(argv[0]);
    // Read before the unit is checked, so a bad date is reported ahead of a bad unit. The unit
    // must be in capitals; -1 marks an unknown one.
    const QDateTime d = dateArgument(argv[1]);
    const int value = unit == "YEAR"     ? d.date().year()
                      : unit == "MONTH"  ? d.date().month()
                      : unit == "DAY"    ? d.date().day()
                      : unit == "HOUR"   ? d.time().hour()
                      : unit == "MINUTE" ? d.time().minute()
                      : unit == "SECOND" ? d.time().second()
                                         : -1;
    if (value < 0) throw Failure{"ORA-30076: invalid extract field for extract source"};
    sqlite3_result_int(ctx, value);
}

}  // namespace

QDateTime truncDate(const QDateTime& date, const QString& format, bool round) {
    const Unit unit = unitOf(format);
    const QDateTime start = startOf(date, unit);
    // The halfway point itself rounds up: with "MM", 16 February 00:00 becomes 1 March, while 15
    // February 23:59 becomes 1 February.
    if (round && date >= halfway(start, unit)) return nextStart(start, unit);
    return start;
}

void registerDateFunctions(sqlite3* db) {
    // The number is the argument count, which SQLite matches along with the name. TRUNC and ROUND
    // are not in this table; their date logic is offered as truncDate.
    const FunctionEntry entries[] = {
        {"add_months", 2, strict<addMonthsFunction>},
        {"last_day", 1, strict<lastDayFunction>},
        {"months_between", 2, strict<monthsBetweenFunction>},
        {"next_day", 2, strict<nextDayFunction>},
        {dialect::functions::kExtract, 2, strict<extractFunction>},
    };
    registerFunctions(db, entries);
}

}  // namespace db::sqlite
