/*
 * Turns dates and variants into text, and text into dates, by one shared set of patterns. The
 * patterns are translated to Qt's notation at every call, so a changed setting applies from the
 * next conversion.
 */
#include "ui/format_settings.h"

#include <QLocale>

namespace ui {

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

// An m means minutes right after an hour field and months elsewhere, while n is always minutes:
// "dd/mm/yyyy hh:mm" becomes "dd/MM/yyyy hh:mm".
QString toQtPattern(const QString& pattern) {
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c) ++run;
        const QString letters(run, c);
        if (c == 'm') {
            out += afterHour ? letters : QString(run, QChar('M'));
        } else if (c == 'n') {
            out += QString(run, QChar('m'));
        } else if (c == 'h' || c == 'd' || c == 'y' || c == 's' || c == 'z') {
            out += letters;
        } else {
            out += pattern.mid(i, run);
            i += run;
            // Skips the reset below, so the colon in "hh:mm" does not cut the minutes off from
            // their hour.
            continue;
        }
        afterHour = (c == 'h');
        i += run;
    }
    return out;
}

QString dateToStr(const QDate& date) {
    return date.toString(toQtPattern(formatSettings().shortDateFormat));
}

QString dateTimeToStr(const QDateTime& dateTime) {
    QString text = dateToStr(dateTime.date());
    // Midnight counts as no time of day, and the date stands alone.
    if (dateTime.time() != QTime(0, 0))
        text += ' ' + dateTime.time().toString(toQtPattern(formatSettings().longTimeFormat));
    return text;
}

// Text that does not match the pattern gives an invalid QDate.
QDate strToDate(const QString& text) {
    return QDate::fromString(text.trimmed(), toQtPattern(formatSettings().shortDateFormat));
}

QString variantToStr(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: {
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, with the
            // locale's decimal sign.
            return locale.toString(value.toDouble(), 'g', 15);
        }
        case QMetaType::QDate:
            return dateToStr(value.toDate());
        case QMetaType::QDateTime:
            return dateTimeToStr(value.toDateTime());
        default:
            return value.toString();
    }
}

}  // namespace ui
