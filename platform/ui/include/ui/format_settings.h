// The library's own date and number conversion settings. Formats use the classic pattern
// letters: d day, m month (minutes right after h), y year, h hour, n minute, s second.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ui {

struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
};

FormatSettings& formatSettings();

// Turns a classic pattern ("dd/mm/yyyy hh:nn") into a Qt one ("dd/MM/yyyy hh:mm").
QString toQtPattern(const QString& pattern);

QString dateToStr(const QDate& date);
// Date and, when the time of day is not midnight, the time.
QString dateTimeToStr(const QDateTime& dateTime);
// Parses a date in the short date format; an invalid QDate when the text is not one.
QDate strToDate(const QString& text);

// Text of a value as the library converts it: numbers in general format with up to 15
// significant digits and the process locale's decimal separator, dates in the library's
// formats, null as empty text.
QString variantToStr(const QVariant& value);

}  // namespace ui
