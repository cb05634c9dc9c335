/*
 * Writes numbers and dates in one fixed text form and reads such dates back, whatever the locale.
 * parseDateTimeText() checks the separators by position and reads the figures between them through
 * digits(), reporting bad input as an invalid QDateTime.
 */
#include "value_text.h"

#include <cmath>

namespace db {

QString numberText(qint64 value) {
    return QString::number(value);
}

QString numberText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    // Whole numbers below 1e15 fit a qint64 exactly, and negative zero comes out as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Oracle writes plain digits up to its precision; keep exponent form only beyond it.
        if (std::fabs(value) >= 1e15 && std::fabs(value) < 1e38)
            text = QString::number(value, 'f', 0);
        else if (std::fabs(value) < 1e-15)
            return text;
        else
            text = QString::number(
                value, 'f', 15 - static_cast<int>(std::floor(std::log10(std::fabs(value)))) - 1);
        // For 0.0000125 the logarithm rounds down to -5, giving 15 + 5 - 1 = 19 decimals, which is
        // 15 significant digits. The zeros at the end go here and the leading one below, leaving
        // ".0000125". Without a point, zeros at the end are part of the number and stay.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
    }
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

QString dateTimeText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// `ok` is only ever cleared, so several calls can share one flag. A position past the end counts
// as a non-digit.
int digits(QStringView text, qsizetype pos, int count, bool* ok) {
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = pos + i < text.size() ? text[pos + i] : QChar();
        if (!c.isDigit()) {
            *ok = false;
            return 0;
        }
        result = result * 10 + c.digitValue();
    }
    return result;
}
}  // namespace

QDateTime parseDateTimeText(QStringView text) {
    text = text.trimmed();
    bool ok = true;
    // The length is tested first, since the two index accesses rely on it.
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')) return {};
    const QDate date(digits(text, 0, 4, &ok), digits(text, 5, 2, &ok), digits(text, 8, 2, &ok));
    if (!ok || !date.isValid()) return {};
    if (text.size() == 10) return QDateTime(date, QTime(0, 0));
    if (text.size() < 16 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
        text[13] != QLatin1Char(':'))
        return {};
    int second = 0;
    // Seconds are optional and default to 0; whatever follows them, such as a fraction, is
    // ignored.
    if (text.size() >= 19 && text[16] == QLatin1Char(':')) second = digits(text, 17, 2, &ok);
    const QTime time(digits(text, 11, 2, &ok), digits(text, 14, 2, &ok), second);
    if (!ok || !time.isValid()) return {};
    return QDateTime(date, time);
}

}  // namespace db
