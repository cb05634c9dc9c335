#include "date_format.h"

#include "../src/value_text.h"

namespace db::dialect {

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Portuguese abbreviations that differ from the English ones.
const char* const kMonthsPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                 "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

// Reads up to `maxDigits` digits at `pos`; -1 when there is none.
int readNumber(const QString& text, int& pos, int maxDigits) {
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
    const int current = QDate::currentDate().year();
    const int century = current / 100 * 100;
    if (current % 100 < 50) return twoDigits < 50 ? century + twoDigits : century - 100 + twoDigits;
    return twoDigits < 50 ? century + 100 + twoDigits : century + twoDigits;
}

QDateTime parseWith(const QString& text, const QString& format) {
    const QString fmt = format.toUpper();
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, hasMeridian = false;
    int t = 0, f = 0;
    auto take = [&](QLatin1StringView token) {
        if (QStringView(fmt).sliced(f).startsWith(token)) {
            f += static_cast<int>(token.size());
            return true;
        }
        return false;
    };
    while (f < fmt.size()) {
        int value = 0;
        if (take(QLatin1StringView("YYYY")) || take(QLatin1StringView("RRRR"))) {
            value = readNumber(text, t, 4);
            year = value;
        } else if (take(QLatin1StringView("YY")) || take(QLatin1StringView("RR"))) {
            // A delimited YY or RR also reads four digits, as YYYY: the year as written.
            const bool rr = fmt[f - 1] == QLatin1Char('R');
            const bool delimited = f == fmt.size() || !fmt[f].isLetterOrNumber();
            const int from = t;
            value = readNumber(text, t, delimited ? 4 : 2);
            year = t - from > 2 ? value : (rr ? yearOfRR(value) : yearOfYY(value));
        } else if (take(QLatin1StringView("MON"))) {
            const QString name = text.mid(t, 3).toUpper();
            value = -1;
            for (int m = 0; m < 12; ++m)
                if (name == QLatin1String(kMonths[m]) || name == QLatin1String(kMonthsPt[m]))
                    value = m + 1;
            t += 3;
            month = value;
        } else if (take(QLatin1StringView("MM"))) {
            value = month = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("DD"))) {
            value = day = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("HH24"))) {
            value = hour = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("HH12")) || take(QLatin1StringView("HH"))) {
            value = hour = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("MI"))) {
            value = minute = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("SS"))) {
            value = second = readNumber(text, t, 2);
        } else if (take(QLatin1StringView("AM")) || take(QLatin1StringView("PM"))) {
            const QString m = text.mid(t, 2).toUpper();
            hasMeridian = true;
            pm = m == QLatin1String("PM");
            value = (m == QLatin1String("AM") || pm) ? 0 : -1;
            t += 2;
        } else {
            // A separator in the format matches any one separator in the text.
            if (t < text.size() && !text[t].isLetterOrNumber()) ++t;
            ++f;
            continue;
        }
        if (value < 0) return {};
    }
    while (t < text.size() && text[t].isSpace()) ++t;
    if (t != text.size()) return {};
    if (hasMeridian) hour = hour % 12 + (pm ? 12 : 0);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}
}  // namespace

QDateTime parseOracleDate(const QString& text, const QString& format) {
    const QString trimmed = text.trimmed();
    if (!format.trimmed().isEmpty()) return parseWith(trimmed, format.trimmed());
    for (const char* fallback :
         {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY", "YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD"}) {
        const QDateTime dt = parseWith(trimmed, QLatin1String(fallback));
        if (dt.isValid()) return dt;
    }
    return {};
}

}  // namespace db::dialect
