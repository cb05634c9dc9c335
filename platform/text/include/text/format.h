// Value to text for the whole library: the database engine's fields, the UI controls and the
// report engine all convert here, so a value reads the same wherever it is shown.
//
// Number patterns follow the "#,0.00;-#,0.00" convention (positive;negative;zero sections, '0' a
// required digit, '#' an optional one, ',' anywhere switches thousands separators on, '.' the
// decimal point, quoted text literal). Date patterns use d/dd/ddd/dddd, m/mm/mmm/mmmm, yy/yyyy,
// h/hh, n/nn (minutes; "m"/"mm" right after an hour token also means minutes), s/ss, zzz and
// am/pm, with '/' and ':' as literal separators.
//
// The separators come from the process locale (QLocale()); the short date that a date without a
// pattern of its own takes is one process-wide setting, which library start sets to "dd/mm/yyyy"
// so that dates print alike under every locale. Everything runs on the GUI thread.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace text {

// The library's default short date, a date pattern as above. Empty (the state before library
// start) follows the process locale's own short date.
void setShortDateFormat(const QString& pattern);
QString shortDateFormat(const QLocale& locale = QLocale());

// What a conversion takes from outside the value and its pattern.
struct Conventions {
    QLocale locale;  // day and month names
    QString decimalSeparator;
    QString thousandSeparator;
    QString shortDateFormat;  // dates printed without a pattern
    QString longTimeFormat;   // the time beside them, when it is not midnight
};

// The separators and names of `locale`, the library's short date and "hh:nn:ss".
Conventions conventions(const QLocale& locale = QLocale());

// A number with a pattern; an empty pattern gives the general form (up to 15 significant digits,
// no thousands separators). Non-finite values print as empty text.
QString formatNumber(double value, const QString& pattern, const Conventions& with = conventions());

// A date-time with a pattern; an invalid date-time prints as empty text.
QString formatDateTime(const QDateTime& value, const QString& pattern,
                       const Conventions& with = conventions());

// The text of a value: null gives "", numbers use formatNumber (blank when zero if asked;
// integers without a pattern print every digit), dates formatDateTime (without a pattern the
// short date, then the time when it is not midnight), strings print as they are, binary data as "".
QString formatValue(const QVariant& value, const QString& pattern = {}, bool blankWhenZero = false,
                    const Conventions& with = conventions());

// A date in the short date format, and back: an invalid date when the text is not one.
QString dateToStr(const QDate& date);
QDate strToDate(const QString& text);

// A date pattern as above turned into Qt's letters ("dd/mm/yyyy hh:nn" -> "dd/MM/yyyy hh:mm"),
// for Qt's own date editors.
QString toQtPattern(const QString& pattern);

// The number a variant holds (integer or floating point) as a double; nothing for text, dates and
// the other kinds. Read without QVariant's conversion machinery.
std::optional<double> numberIn(const QVariant& value);

// Many values with the same few patterns, as a report formats row after row: patterns are parsed
// once and the conventions are taken once, when the formatter is made.
class Formatter {
public:
    explicit Formatter(Conventions with = conventions());
    ~Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    QString value(const QVariant& value, const QString& pattern, bool blankWhenZero = false);
    QString number(double value, const QString& pattern);
    QString dateTime(const QDateTime& value, const QString& pattern);

private:
    struct Caches;
    Conventions with_;
    std::unique_ptr<Caches> caches_;
};

}  // namespace text
