/*
 * Rewrites the report's display patterns as spreadsheet formats. spreadsheetNumberFormat splits a
 * pattern at its semicolons, section carries over the literal text of each part, and digits
 * rebuilds its number placeholders. patternDecimals reads the same patterns for the number of
 * decimals shown, which SheetBuilder uses to round sums.
 */
#include "spreadsheet_format.h"

#include <QStringList>

namespace report {
namespace {

bool isDigitPattern(QChar c) {
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
           c == QLatin1Char('.');
}

// The digits of one section ("#,0.00") in spreadsheet form ("#,##0.00").
QString digits(const QString& run) {
    const qsizetype point = run.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? run : run.left(point);
    const QString fraction = point < 0 ? QString() : run.mid(point + 1);
    const bool thousands = run.contains(QLatin1Char(','));
    // At least one digit is required, so "#" becomes "0" and a zero still shows. For "#,0.00"
    // required is 1: the first four characters of "#,###" plus "0" give "#,##0", then ".00"
    // follows.
    const qsizetype required = std::max<qsizetype>(1, whole.count(QLatin1Char('0')));
    QString out = QString(required, QLatin1Char('0'));
    if (thousands && required < 4)
        out = QStringLiteral("#,###").left(5 - required) + out;  // "#,##0" for one digit
    else if (thousands)
        out.insert(out.size() - 3, QLatin1Char(','));
    const qsizetype decimals = fraction.count(QLatin1Char('0'));
    const qsizetype optional = fraction.count(QLatin1Char('#'));
    if (decimals + optional > 0)
        out += QLatin1Char('.') + QString(decimals, QLatin1Char('0')) +
               QString(optional, QLatin1Char('#'));
    return out;
}

// One section: the digit run converted, literal text kept (quoted where a spreadsheet would
// read it as a code).
QString section(const QString& pattern) {
    QString out;
    bool digitsDone = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            const QString literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('"') + QString(literal).remove(QLatin1Char('"')) + QLatin1Char('"');
            i = end < 0 ? pattern.size() : end + 1;
        } else if (isDigitPattern(c) && !digitsDone) {
            qsizetype end = i;
            while (end < pattern.size() && isDigitPattern(pattern[end])) ++end;
            out += digits(pattern.mid(i, end - i));
            // One number per section: digit characters after the first run are escaped as
            // literals.
            digitsDone = true;
            i = end;
        } else {
            const bool plain = QStringLiteral("()-+ $/:").contains(c);
            if (!plain) out += QLatin1Char('\\');
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace

QString spreadsheetNumberFormat(const QString& pattern, bool blankWhenZero) {
    // The empty third section is the one for zero, so zeros show as blank.
    if (pattern.isEmpty()) return blankWhenZero ? QStringLiteral("General;-General;") : QString();
    QStringList sections = pattern.split(QLatin1Char(';'));
    for (QString& s : sections) s = section(s);
    if (blankWhenZero) {
        // The zero section comes third, so a negative one has to be written out first: "0.00"
        // becomes "0.00;-0.00;". Left empty, it would hide negative numbers.
        if (sections.size() == 1) sections << QLatin1Char('-') + sections[0];
        if (sections.size() == 2) sections << QString();
        sections[2].clear();
    }
    return sections.join(QLatin1Char(';'));
}

int patternDecimals(const QString& pattern) {
    if (pattern.isEmpty()) return -1;
    const QString first = pattern.section(QLatin1Char(';'), 0, 0);
    const qsizetype point = first.indexOf(QLatin1Char('.'));
    // 0 means rounding to whole numbers, unlike the -1 for no pattern. Optional digits count too:
    // "0.0#" gives 2.
    if (point < 0) return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < first.size() && isDigitPattern(first[i]); ++i) ++decimals;
    return decimals;
}

QString spreadsheetDateFormat(const QString& pattern) {
    QString out = pattern;
    // "hh:nn" becomes "hh:mm"; spreadsheets read m next to hours as minutes.
    out.replace(QLatin1String("nn"), QLatin1String("mm"));
    out.replace(QLatin1Char('n'), QLatin1Char('m'));
    return out;
}

}  // namespace report
