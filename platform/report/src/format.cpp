/*
 * Turns numbers, dates and variants into display text by patterns. formatValue picks the route by
 * the variant's type: numbers go to formatNumber, which splits the pattern at semicolons, parses
 * the section that suits the sign and applies it to the magnitude. Dates and times go to
 * formatDateTime, which reads its pattern letter run by letter run. The default date pattern is
 * state shared by the whole process, set by setDefaultDateFormat and used for dates that come
 * without a pattern. Values with nothing to show, such as nulls, become an empty string.
 */
#include "report/format.h"

#include <cmath>
#include <optional>

namespace report {
namespace {

struct NumberSection {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholder = false;
};

// Splits at semicolons outside quotes and keeps the quotes, because parseSection still needs them
// to recognise literals. The list has at least one entry, even for an empty pattern, so
// sections[0] can be read unchecked. Example: 0;"a;b" gives 0 and "a;b".
QStringList splitSections(const QString& pattern) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Reduces one section to digit counts and the literal text around them. Example: #,##0.0# gives
// one integer digit at least, one to two decimals and thousands grouping.
NumberSection parseSection(const QString& text) {
    NumberSection s;
    bool afterDecimal = false;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            literal += text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            // The index stops on the closing quote and the loop steps past it. An unclosed quote
            // takes the rest of the section as literal.
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            // The text before the first placeholder becomes the prefix. Text collected between
            // later placeholders is dropped by the clear below, so that only what follows the last
            // one ends up as suffix.
            if (!s.hasPlaceholder) s.prefix = literal;
            literal.clear();
            s.hasPlaceholder = true;
            if (afterDecimal) {
                ++s.maxDecimals;
                // A 0 makes all decimals up to its place mandatory, so .#0 requires two just as
                // .00 does.
                if (c == u'0') s.minDecimals = s.maxDecimals;
            } else if (c == u'0') {
                ++s.minIntegerDigits;
            }
        } else if (c == u'.' && !afterDecimal) {
            afterDecimal = true;
            if (!s.hasPlaceholder) {
                s.prefix = literal;
                literal.clear();
                // A leading decimal point counts as a placeholder too, so in a pattern like .00
                // the text before the point is still the prefix.
                s.hasPlaceholder = true;
            }
        } else if (c == u',') {
            s.thousands = true;
        } else {
            literal += c;
        }
    }
    if (s.hasPlaceholder)
        s.suffix = literal;
    else
        s.prefix = literal;
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places.
QString roundedDigits(double magnitude, int decimals) {
    // Works on the scaled integer so that halves round away from zero. Example: 0.05 with 2
    // decimals scales to 5, is padded to 005 and gets its point as 0.05. The padding guarantees a
    // digit before the point.
    const double scale = std::pow(10.0, decimals);
    const double scaled = magnitude * scale;
    if (scaled < 9007199254740992.0) {  // 2^53: exact integers, round half away from zero
        const double r = std::round(scaled);
        QString digits = QString::number(static_cast<qulonglong>(r));
        if (decimals > 0) {
            if (digits.size() <= decimals)
                digits.prepend(QString(decimals - digits.size() + 1, u'0'));
            digits.insert(digits.size() - decimals, u'.');
        }
        return digits;
    }
    return QString::number(magnitude, 'f', decimals);
}

// Expects a magnitude without sign; formatNumber adds the minus where the section does not express
// it. A section without placeholders is pure text and hides the number.
QString applySection(double magnitude, const NumberSection& s, const QLocale& locale) {
    if (!s.hasPlaceholder) return s.prefix;
    QString digits = roundedDigits(magnitude, s.maxDecimals);
    QString intPart = digits.section(u'.', 0, 0);
    // Optional decimals are trimmed from the right down to the minimum: 2.50 under 0.0# leaves 5,
    // under 0.00 it keeps 50.
    QString decPart = digits.section(u'.', 1);
    while (decPart.size() > s.minDecimals && decPart.endsWith(u'0')) decPart.chop(1);
    // With no mandatory integer digit a lone zero disappears, so 0.5 under #.00 prints as .50.
    if (intPart == u"0" && s.minIntegerDigits == 0) intPart.clear();
    if (intPart.size() < s.minIntegerDigits)
        intPart.prepend(QString(s.minIntegerDigits - intPart.size(), u'0'));
    if (s.thousands && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        // Inserting from the right keeps the remaining positions valid: 1234567 gets separators at
        // 4 and then at 1, giving 1,234,567 with a comma locale.
        for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3) intPart.insert(pos, sep);
    }
    QString out = s.prefix + intPart;
    // The decimal point goes with the decimals: 3 under 0.## prints as 3, without a dangling
    // point.
    if (!decPart.isEmpty()) out += locale.decimalPoint() + decPart;
    return out + s.suffix;
}

bool roundsToZero(double magnitude, int decimals) {
    return std::round(magnitude * std::pow(10.0, decimals)) == 0.0;
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 shows as 0.3. The options are set on
// a copy because the caller's locale is const.
QString plainNumber(double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}

QString& defaultDateOverride() {
    static QString pattern;
    return pattern;
}

}  // namespace

QString formatNumber(double value, const QString& pattern, const QLocale& locale) {
    if (!std::isfinite(value)) return QString();
    if (pattern.isEmpty()) return plainNumber(value, locale);
    const QStringList sections = splitSections(pattern);
    const NumberSection positive = parseSection(sections[0]);
    const double magnitude = std::fabs(value);
    // Zero is judged after rounding to the first section's decimals. Under 0.00;(0.00);"-" the
    // values 0.004 and -0.004 both print the dash, while -12.5 prints (12.50).
    const bool zero = roundsToZero(magnitude, positive.maxDecimals);
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return applySection(0.0, parseSection(sections[2]), locale);
    // A negative value that rounds to zero skips this branch and so never shows as -0.00.
    if (value < 0 && !zero) {
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return applySection(magnitude, parseSection(sections[1]), locale);
        // Without a negative section the minus goes before the whole result, prefix included: -5
        // under $0 becomes -$5.
        return u'-' + applySection(magnitude, positive, locale);
    }
    return applySection(magnitude, positive, locale);
}

QString formatDateTime(const QDateTime& value, const QString& pattern, const QLocale& locale) {
    if (!value.isValid()) return QString();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Decides what m means. It stays set across separators, so mm is minutes in hh:mm but the
    // month in dd/mm; the next field of another kind clears it.
    bool lastWasHour = false;
    auto count = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c) ++n;
        return n;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // Tested before the letter runs, because otherwise the a would be copied as plain text and
        // the m read as a month or minute.
        if (pattern.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        const qsizetype n = count(i, lc);
        if (lc == u'd') {
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QStringLiteral("%1").arg(d.day(), 2, 10, QChar(u'0'));
            else if (n == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (lc == u'm') {
            // Three or more m after an hour still give a month name, as minutes have no such form.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute())
                              : QStringLiteral("%1").arg(t.minute(), 2, 10, QChar(u'0'));
            } else if (n == 1) {
                out += QString::number(d.month());
            } else if (n == 2) {
                out += QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0'));
            } else {
                out += locale.monthName(d.month(),
                                        n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            }
        } else if (lc == u'y') {
            // One or two letters give the last two digits, 2024 as 24; longer runs give the full
            // year.
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QChar(u'0'))
                          : QString::number(d.year());
        } else if (lc == u'h' || lc == u'n' || lc == u's') {
            const int v = lc == u'h' ? t.hour() : lc == u'n' ? t.minute() : t.second();
            out += n == 1 ? QString::number(v) : QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
        } else if (lc == u'z') {
            out += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QChar(u'0'))
                          : QString::number(t.msec());
        } else {
            // Separators are copied as written, not replaced by the locale's, and leave
            // lastWasHour untouched.
            out += c;
            i += 1;
            continue;
        }
        if (lc != u' ') lastWasHour = lc == u'h';
        i += n;
    }
    return out;
}

QString defaultDateFormat(const QLocale& locale) {
    if (!defaultDateOverride().isEmpty()) return defaultDateOverride();
    QString qtFormat = locale.dateFormat(QLocale::ShortFormat);
    return qtFormat.replace(u'M', u'm');
}

// An empty pattern removes the override, after which defaultDateFormat follows the locale's short
// format again.
void setDefaultDateFormat(const QString& pattern) {
    defaultDateOverride() = pattern;
}

// Bool is left out on purpose of the switch in formatValue, which prints it as a word.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::Long:
            return true;
        default:
            return false;
    }
}

QString formatValue(const QVariant& value, const QString& pattern, bool blankWhenZero,
                    const QLocale& locale) {
    if (!value.isValid() || value.isNull()) return QString();
    if (isNumber(value)) {
        const double number = value.toDouble();
        // Tests the unrounded value, so 0.001 under 0.00 still prints 0.00 here.
        if (blankWhenZero && number == 0.0) return QString();
        // Integers without a pattern stay out of plainNumber, whose 15 significant digits would
        // lose the tail of a longer one.
        if (pattern.isEmpty() && value.typeId() != QMetaType::Double &&
            value.typeId() != QMetaType::Float)
            return QString::number(value.toLongLong());
        return formatNumber(number, pattern, locale);
    }
    switch (value.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime dt = value.toDateTime();
            if (!pattern.isEmpty()) return formatDateTime(dt, pattern, locale);
            QString text = formatDateTime(dt, defaultDateFormat(locale), locale);
            // The time is added only when it is not midnight, so pure dates print without
            // 00:00:00.
            if (dt.time() != QTime(0, 0))
                text += u' ' + formatDateTime(dt, QStringLiteral("hh:nn:ss"), locale);
            return text;
        }
        case QMetaType::QTime:
            // The fixed date only makes the time a valid QDateTime, which formatDateTime requires;
            // it shows only if the pattern has date fields.
            return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()),
                                  pattern.isEmpty() ? QStringLiteral("hh:nn:ss") : pattern, locale);
        case QMetaType::QByteArray:
            return QString();
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

}  // namespace report
