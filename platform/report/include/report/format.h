// Display formats of the report engine: the one place where numbers, dates and field values
// become printed text. Number patterns follow the "#,0.00;-#,0.00" convention (positive;negative;
// zero sections, '0' a required digit, '#' an optional one, ',' anywhere switches thousands
// separators on, '.' the decimal point, quoted text literal); separators come from the QLocale
// passed in (the process default when omitted). Date patterns use d/dd/ddd/dddd, m/mm/mmm/mmmm,
// yy/yyyy, h/hh, n/nn (minutes; "mm" right after an hour token also means minutes), s/ss, zzz and
// am/pm, with '/' and ':' as literal separators.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Formats a number with a pattern; an empty pattern gives the plain shortest text (up to 15
// significant digits, no thousands separators). Non-finite values print as empty text.
QString formatNumber(double value, const QString& pattern, const QLocale& locale = QLocale());

// Formats a date-time with a pattern as described above.
QString formatDateTime(const QDateTime& value, const QString& pattern,
                       const QLocale& locale = QLocale());

// Short date pattern used when a date prints without a format of its own. Defaults to the
// locale's short date format; setDefaultDateFormat overrides it for the process.
QString defaultDateFormat(const QLocale& locale = QLocale());
void setDefaultDateFormat(const QString& pattern);  // empty restores the locale's

// Text of a field or computed value: null gives "", numbers use formatNumber (blank when zero
// if asked), dates formatDateTime (default: short date, plus the time when it is not midnight),
// strings print as they are, binary data prints as "".
QString formatValue(const QVariant& value, const QString& pattern, bool blankWhenZero = false,
                    const QLocale& locale = QLocale());

}  // namespace report
