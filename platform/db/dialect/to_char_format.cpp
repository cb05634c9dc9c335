/*
 * Writes dates and numbers as text by an Oracle format, and rewrites date formats for PostgreSQL.
 * Both date functions hand their format to walkDateFormat, which cuts it into elements and literal
 * text and calls back for each piece in order, so they accept the same formats. Numbers go another
 * way: the value is rounded to a string of digits, which then fills the mask from the right. A
 * format that can't be read gives a null QString, and whatever was built up to that point is
 * dropped.
 */
#include "to_char_format.h"

#include <cmath>

namespace db::dialect {

namespace {

const char* const kMonthNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday; the index is that number
// less 1.
const char* const kDayNames[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                 "FRIDAY", "SATURDAY", "SUNDAY"};

// A name in the letter case of the element as written: "MON", "Mon" or "mon".
QString inCaseOf(const QString& name, QStringView element) {
    // The second letter decides between capitals and the rest, the first only between "Mon" and
    // "mon". An element written "mON" therefore gives capitals.
    if (element.size() > 1 && element[1].isLower()) {
        if (element[0].isLower()) return name.toLower();
        return name.left(1) + name.mid(1).toLower();
    }
    return name;
}

// With `fill`, 7 at width 2 gives "07", without it "7". The width is a minimum: a longer value is
// not cut.
QString number(int value, int width, bool fill) {
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'))
                : QString::number(value);
}

// The elements of a date format, longest first where one begins another.
const QLatin1StringView kDateElements[] = {
    QLatin1StringView("FM"),  QLatin1StringView("YYYY"), QLatin1StringView("RRRR"),
    QLatin1StringView("YY"),  QLatin1StringView("RR"),   QLatin1StringView("MONTH"),
    QLatin1StringView("MON"), QLatin1StringView("MM"),   QLatin1StringView("DDD"),
    QLatin1StringView("DD"),  QLatin1StringView("DAY"),  QLatin1StringView("DY"),
    QLatin1StringView("D"),   QLatin1StringView("HH24"), QLatin1StringView("HH12"),
    QLatin1StringView("HH"),  QLatin1StringView("MI"),   QLatin1StringView("SS"),
    QLatin1StringView("AM"),  QLatin1StringView("PM"),   QLatin1StringView("Q"),
    QLatin1StringView("WW"),  QLatin1StringView("IYYY"), QLatin1StringView("IW")};

// The element `upper` (a format in capitals) starts with; empty when none.
QLatin1StringView dateElementAt(QStringView upper) {
    // The first match wins, so the order of the table matters: with "D" ahead of "DDD", a day of
    // the year would be read as three weekday numbers.
    for (const QLatin1StringView element : kDateElements)
        if (upper.startsWith(element)) return element;
    return {};
}

// Walks a date format: `text(piece)` for quoted text and separators, `element(name, written,
// fill)` for each element but FM, which toggles `fill`. False for a format that is none.
template <typename Text, typename Element>
bool walkDateFormat(const QString& format, Text text, Element element) {
    // Elements are matched in capitals, but the callbacks get them as written, since inCaseOf
    // takes the case of names from there.
    const QString upper = format.toUpper();
    bool fill = true;  // FM turns the padding off, and on again
    qsizetype i = 0;
    while (i < upper.size()) {
        if (format[i] == QLatin1Char('"')) {
            // The piece is passed with its quotes: formatOracleDate strips them, while
            // postgresDateFormat keeps them because PostgreSQL quotes literal text the same way. A
            // quote left open makes the format bad.
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) return false;
            text(QStringView(format).mid(i, end - i + 1));
            i = end + 1;
            continue;
        }
        const QLatin1StringView e = dateElementAt(QStringView(upper).mid(i));
        if (e.isEmpty()) {
            // A letter or digit that begins no element makes the format bad; other characters are
            // separators and pass through one at a time.
            if (upper[i].isLetterOrNumber()) return false;
            text(QStringView(format).mid(i++, 1));
            continue;
        }
        if (e == QLatin1StringView("FM"))
            fill = !fill;
        else
            element(e, QStringView(format).mid(i, e.size()), fill);
        i += e.size();
    }
    return true;
}

}  // namespace

// `value` must hold a valid date: for an invalid one month() and dayOfWeek() give 0, and the name
// tables are indexed by these less 1.
QString formatOracleDate(const QDateTime& value, const QString& format) {
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    const auto text = [&](QStringView piece) {
        out += piece.startsWith(QLatin1Char('"')) ? piece.mid(1, piece.size() - 2) : piece;
    };
    const auto element = [&](QLatin1StringView e, QStringView written, bool fill) {
        const auto is = [&](const char* name) { return e == QLatin1StringView(name); };
        if (is("YYYY") || is("RRRR")) {
            out += number(d.year(), 4, fill);
        } else if (is("YY") || is("RR")) {
            // Two digits even under FM: 2005 gives "05".
            out += number(d.year() % 100, 2, true);
        } else if (is("MONTH")) {
            const QString name = QString::fromLatin1(kMonthNames[d.month() - 1]);
            // Nine is the length of the longest names, SEPTEMBER and WEDNESDAY, so padded names
            // line up in a column.
            out += inCaseOf(fill ? name.leftJustified(9) : name, written);
        } else if (is("MON")) {
            out += inCaseOf(QString::fromLatin1(kMonthNames[d.month() - 1]).left(3), written);
        } else if (is("MM")) {
            out += number(d.month(), 2, fill);
        } else if (is("DDD")) {
            out += number(d.dayOfYear(), 3, fill);
        } else if (is("DD")) {
            out += number(d.day(), 2, fill);
        } else if (is("DAY")) {
            const QString name = QString::fromLatin1(kDayNames[d.dayOfWeek() - 1]);
            out += inCaseOf(fill ? name.leftJustified(9) : name, written);
        } else if (is("DY")) {
            out += inCaseOf(QString::fromLatin1(kDayNames[d.dayOfWeek() - 1]).left(3), written);
        } else if (is("D")) {
            // Qt numbers Sunday 7, and 7 % 7 + 1 is 1; Saturday, 6, becomes 7.
            out += QString::number(d.dayOfWeek() % 7 + 1);  // Sunday is 1
        } else if (is("HH24")) {
            out += number(t.hour(), 2, fill);
        } else if (is("HH12") || is("HH")) {
            // Midnight and noon both leave 0 and are written 12; 13 gives 1.
            out += number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2, fill);
        } else if (is("MI")) {
            out += number(t.minute(), 2, fill);
        } else if (is("SS")) {
            out += number(t.second(), 2, fill);
        } else if (is("AM") || is("PM")) {
            // The hour chooses the text, not the element: "AM" at 15:00 gives "PM". Only the
            // letter case comes from the format.
            out += inCaseOf(QLatin1String(t.hour() < 12 ? "AM" : "PM"), written);
        } else if (is("Q")) {
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (is("WW")) {
            // Week 1 is the first seven days of the year whatever weekday it starts on: day 7
            // gives 1, day 8 gives 2.
            out += number((d.dayOfYear() - 1) / 7 + 1, 2, fill);
        } else {  // IW and IYYY: the ISO 8601 week and the year it belongs to
            // The ISO year can differ from the calendar year: 1 January 2021 lies in week 53 of
            // 2020.
            int isoYear = 0;
            const int week = d.weekNumber(&isoYear);
            out += is("IW") ? number(week, 2, fill) : number(isoYear, 4, fill);
        }
    };
    return walkDateFormat(format, text, element) ? out : QString();
}

QString postgresDateFormat(const QString& format) {
    QString out;
    const auto text = [&](QStringView piece) { out += piece; };
    const auto element = [&](QLatin1StringView e, QStringView written, bool fill) {
        // PostgreSQL's FM pads off the next element only; YY keeps its two digits in Oracle.
        const bool twoDigitYear = e == QLatin1StringView("YY") || e == QLatin1StringView("RR");
        // The FM that walkDateFormat swallowed is written again for each element it covers:
        // "FMDD.MM" becomes "FMDD.FMMM".
        if (!fill && !twoDigitYear) out += QLatin1String("FM");
        if (e == QLatin1StringView("RRRR"))
            out += QLatin1String("YYYY");
        else if (e == QLatin1StringView("RR"))
            out += QLatin1String("YY");
        else
            out += written;
    };
    return walkDateFormat(format, text, element) ? out : QString();
}

QString numberOverflowText(const QString& format) {
    const bool fm = format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    // The prefix FM takes no width, and the one more is the place of the sign: "999" gives "####".
    return QString(format.size() - (fm ? 2 : 0) + 1, QLatin1Char('#'));
}

QString formatOracleNumber(double value, const QString& format) {
    QString mask = format.toUpper();
    const bool fm = mask.startsWith(QLatin1String("FM"));
    if (fm) mask = mask.mid(2);
    qsizetype point = mask.indexOf(QLatin1Char('.'));
    // D is looked for just when there is no ".". A second point of either kind lands in the
    // fraction mask, which takes digits alone, and makes the format bad.
    if (point < 0) point = mask.indexOf(QLatin1Char('D'));
    const QString integerMask = point < 0 ? mask : mask.left(point);
    const QString fractionMask = point < 0 ? QString() : mask.mid(point + 1);
    for (QChar c : integerMask)
        if (!QStringLiteral("90,G").contains(c)) return {};
    for (QChar c : fractionMask)
        if (c != QLatin1Char('9') && c != QLatin1Char('0')) return {};
    const int places = static_cast<int>(fractionMask.size());
    // Rounded half away from zero on the decimal digits.
    const QString fixed = QString::number(std::fabs(value), 'f', places + 2);
    // The value is scaled to a whole number, so that one string holds all the digits: 0.125 with
    // two places becomes 12.5, then 13. The sign is left out here and put back at the end.
    const double rounded = std::round(fixed.toDouble() * std::pow(10.0, places));
    const QString digits = QString::number(rounded, 'f', 0);
    QString whole = digits.left(std::max<qsizetype>(0, digits.size() - places));
    // Zeros just after the point are missing from the digits and are put back: 0.05 with two
    // places is "5", padded to "05".
    QString fraction = digits.right(std::min<qsizetype>(places, digits.size()))
                           .rightJustified(places, QLatin1Char('0'));
    if (whole == QLatin1String("0")) whole.clear();
    QString integerPart;
    qsizetype left = whole.size();
    // Needed beside indexOf below, which gives -1 for a mask without a 0 and would then pass as
    // forcing every place.
    const bool zeroForced = integerMask.contains(QLatin1Char('0'));
    // Filled from the right, taking digits from the end of `whole`: 1234 in "999,999" gives "
    // 1,234".
    for (qsizetype k = integerMask.size() - 1; k >= 0; --k) {
        const QChar m = integerMask[k];
        if (m == QLatin1Char(',') || m == QLatin1Char('G')) {
            integerPart.prepend(left > 0 ? QLatin1Char(',') : QLatin1Char(' '));
        } else if (left > 0) {
            integerPart.prepend(whole[--left]);
        } else {
            // A 0 forces the digits from its place on; a 9 leaves a blank.
            const bool forced = zeroForced && integerMask.indexOf(QLatin1Char('0')) <= k;
            integerPart.prepend(forced ? QLatin1Char('0') : QLatin1Char(' '));
        }
    }
    // Digits are left over once the mask is used up, so the number does not fit.
    if (left > 0) return numberOverflowText(format);
    if (fm) {
        // FM drops the blanks and the trailing zeros that 9s stand for.
        integerPart.remove(QLatin1Char(' '));
        // `fraction` has one digit for each place of its mask, so both are read at the same index.
        // 1.5 gives "1.5" in "FM990.99" but "1.50" in "FM990.00".
        while (fraction.size() > 0 && fraction.endsWith(QLatin1Char('0')) &&
               fractionMask[fraction.size() - 1] == QLatin1Char('9'))
            fraction.chop(1);
    }
    QString out = integerPart;
    if (point >= 0) out += QLatin1Char('.') + fraction;
    // A negative value that rounds to zero gets no minus: -0.001 in "0.00" gives " 0.00". The
    // blank in front keeps the place of the sign, which FM drops.
    if (!(value < 0 && rounded != 0)) return fm ? out : QLatin1Char(' ') + out;
    // The minus sign stands just before the first character written.
    qsizetype first = 0;
    while (first < out.size() && out[first] == QLatin1Char(' ')) ++first;
    // -5 in "999" turns "  5" into "  -5", as wide as the "   5" of the positive number.
    return out.left(first) + QLatin1Char('-') + out.mid(first);
}

}  // namespace db::dialect
