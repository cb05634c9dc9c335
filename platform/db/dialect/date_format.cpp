/*
 * Turns text into a date and time by walking an Oracle format and the text side by side.
 * parseOracleDate trims both and hands them to parseWith, or tries a fixed list of formats when
 * none is given. parseWith keeps one position in the format and one in the text, and each field it
 * recognises moves both on. The first field that fails ends the walk with an invalid QDateTime and
 * a DateReadError. The calendar check on day, month and year together comes only after the whole
 * text is used up.
 */
#include "date_format.h"

#include "../src/value_text.h"

namespace db::dialect {

namespace {
// A month's number is its index plus one, and one loop index reads both tables, so they must keep
// the same order and length.
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Portuguese abbreviations that differ from the English ones.
const char* const kMonthsPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                 "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Reads up to `maxDigits` digits at `pos`; -1 when there is none.
int readNumber(const QString& text, int& pos, int maxDigits) {
    // When no digit is found `pos` stays put, so the caller can still look at the character that
    // stopped it. Callers ask for at most four digits, so the value cannot overflow.
    int value = 0, count = 0;
    while (pos < text.size() && count < maxDigits && text[pos].isDigit()) {
        value = value * 10 + text[pos].digitValue();
        ++pos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

// YY: the two digits in the current century.
int yearOfYY(int twoDigits) {
    return QDate::currentDate().year() / 100 * 100 + twoDigits;
}

// RR: the two digits in the century that puts the year nearest the current one, 00-49 and
// 50-99 being the two halves.
int yearOfRR(int twoDigits) {
    // With a current year of 2024, 49 gives 2049 and 50 gives 1950; in 2060, 10 would give 2110
    // and 50 gives 2050.
    const int current = QDate::currentDate().year();
    const int century = current / 100 * 100;
    if (current % 100 < 50) return twoDigits < 50 ? century + twoDigits : century - 100 + twoDigits;
    return twoDigits < 50 ? century + 100 + twoDigits : century + twoDigits;
}

// DateReadError keeps only the pointer, so `message` must outlive it; the callers pass string
// literals.
DateReadError failure(int code, const char* message) {
    return DateReadError{code, message};
}

// Reads `text` by `format`; the date, or why it is none.
QDateTime parseWith(const QString& text, const QString& format, DateReadError& why) {
    const QString fmt = format.toUpper();
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, hasMeridian = false;
    int t = 0, f = 0;
    // Moves `f` only on a match, so a chain of calls can try one token after another. Longer
    // tokens must be tried before their own beginnings: YYYY before YY, HH24 and HH12 before HH.
    auto take = [&](QLatin1StringView token) {
        if (QStringView(fmt).sliced(f).startsWith(token)) {
            f += static_cast<int>(token.size());
            return true;
        }
        return false;
    };
    // A field's digits: -1, with the reason, when there are none.
    auto number = [&](int maxDigits) {
        const int value = readNumber(text, t, maxDigits);
        if (value < 0)
            why = t < text.size() ? failure(1858,
                                            "a non-numeric character was found where a "
                                            "numeric was expected")
                                  : failure(1840, "input value not long enough for date format");
        return value;
    };
    auto outside = [&](int value, int low, int high, int code, const char* message) {
        if (value >= low && value <= high) return false;
        why = failure(code, message);
        return true;
    };
    while (f < fmt.size()) {
        int value = 0;
        if (take(QLatin1StringView("YYYY")) || take(QLatin1StringView("RRRR"))) {
            value = year = number(4);
            // Only 0 needs the check: four digits cannot exceed 9999, and -1 leaves through the
            // common exit below the chain.
            if (value == 0 && outside(value, 1, 9999, 1841,
                                      "(full) year must be between -4713 and +9999, and not be 0"))
                return {};
        } else if (take(QLatin1StringView("YY")) || take(QLatin1StringView("RR"))) {
            // A delimited YY or RR also reads four digits, as YYYY: the year as written.
            const bool rr = fmt[f - 1] == QLatin1Char('R');
            // `f` is already past the token here. With DD/MM/YY, "15/03/2024" reads four digits
            // and gives 2024, while in YYMMDD the M that follows limits the year to two.
            const bool delimited = f == fmt.size() || !fmt[f].isLetterOrNumber();
            const int from = t;
            value = number(delimited ? 4 : 2);
            year = t - from > 2 ? value : (rr ? yearOfRR(value) : yearOfYY(value));
        } else if (take(QLatin1StringView("MON"))) {
            const QString name = text.mid(t, 3).toUpper();
            value = -1;
            for (int m = 0; m < 12; ++m)
                if (name == QLatin1String(kMonths[m]) || name == QLatin1String(kMonthsPt[m]))
                    value = m + 1;
            if (value < 0) why = failure(1843, "not a valid month");
            // This may step past the end of a short text, but then no month matched and the exit
            // below returns before `t` is used again.
            t += 3;
            month = value;
        } else if (take(QLatin1StringView("MM"))) {
            value = month = number(2);
            if (value >= 0 && outside(value, 1, 12, 1843, "not a valid month")) return {};
        } else if (take(QLatin1StringView("DD"))) {
            value = day = number(2);
            if (value >= 0 &&
                outside(value, 1, 31, 1847, "day of month must be between 1 and last day of month"))
                return {};
        } else if (take(QLatin1StringView("HH24"))) {
            value = hour = number(2);
            if (value >= 0 && outside(value, 0, 23, 1850, "hour must be between 0 and 23"))
                return {};
        } else if (take(QLatin1StringView("HH12")) || take(QLatin1StringView("HH"))) {
            value = hour = number(2);
            if (value >= 0 && outside(value, 1, 12, 1849, "hour must be between 1 and 12"))
                return {};
        } else if (take(QLatin1StringView("MI"))) {
            value = minute = number(2);
            if (value >= 0 && outside(value, 0, 59, 1851, "minutes must be between 0 and 59"))
                return {};
        } else if (take(QLatin1StringView("SS"))) {
            value = second = number(2);
            if (value >= 0 && outside(value, 0, 59, 1852, "seconds must be between 0 and 59"))
                return {};
        } else if (take(QLatin1StringView("AM")) || take(QLatin1StringView("PM"))) {
            const QString m = text.mid(t, 2).toUpper();
            hasMeridian = true;
            pm = m == QLatin1String("PM");
            value = (m == QLatin1String("AM") || pm) ? 0 : -1;
            if (value < 0) why = failure(1855, "AM/A.M. or PM/P.M. required");
            t += 2;
        } else {
            // A separator in the format matches any one separator in the text.
            if (t < text.size() && !text[t].isLetterOrNumber()) ++t;
            // The format moves on even when the text has no separator here, so "15032024" also
            // reads by DD/MM/YYYY.
            ++f;
            continue;
        }
        // The reason was already set where the field failed.
        if (value < 0) return {};
    }
    while (t < text.size() && text[t].isSpace()) ++t;
    if (t != text.size()) {
        why = failure(1830, "date format picture ends before converting entire input string");
        return {};
    }
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    if (hasMeridian) hour = hour % 12 + (pm ? 12 : 0);
    // Fields the format does not name keep their starting values, so HH24:MI alone gives a time on
    // 1 January of year 1. The range checks let 31/02 through; it is refused here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid()) {
        why = failure(1839, "date not valid for month specified");
        return {};
    }
    if (!time.isValid()) return {};
    return QDateTime(date, time);
}
}  // namespace

QString DateReadError::text() const {
    return QStringLiteral("ORA-%1: %2")
        .arg(code, 5, 10, QLatin1Char('0'))
        .arg(QLatin1String(message));
}

// Test the returned date, not `why`: after a successful read with a given format, `why` holds the
// default error.
QDateTime parseOracleDate(const QString& text, const QString& format, DateReadError* why) {
    const QString trimmed = text.trimmed();
    DateReadError reason;
    if (!format.trimmed().isEmpty()) {
        const QDateTime dt = parseWith(trimmed, format.trimmed(), reason);
        if (why) *why = reason;
        return dt;
    }
    // "15/03/2024" fails the first format for want of an hour and is read by the second.
    for (const char* fallback :
         {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY", "YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD"}) {
        const QDateTime dt = parseWith(trimmed, QLatin1String(fallback), reason);
        if (dt.isValid()) return dt;
    }
    // The reason left by the last fallback would concern a format the caller never gave, so the
    // general ORA-01861 is reported.
    if (why) *why = DateReadError{};
    return {};
}

}  // namespace db::dialect
