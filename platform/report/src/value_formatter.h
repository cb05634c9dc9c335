// Formatting of many values with the same few patterns, as a report does row after row:
// patterns are parsed once and the locale's separators and short date format read once.
// The free functions of report/format.h use a formatter of their own for each call.
#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace report {

// The number a variant holds (integer or floating point) as a double; nothing for text, dates
// and the other kinds. Read without QVariant's conversion machinery.
std::optional<double> numberIn(const QVariant& value);

class ValueFormatter {
public:
    explicit ValueFormatter(const QLocale& locale = QLocale());
    ~ValueFormatter();
    ValueFormatter(const ValueFormatter&) = delete;
    ValueFormatter& operator=(const ValueFormatter&) = delete;

    // As formatValue, formatNumber and formatDateTime with this formatter's locale.
    QString value(const QVariant& value, const QString& pattern, bool blankWhenZero = false);
    QString number(double value, const QString& pattern);
    QString dateTime(const QDateTime& value, const QString& pattern);

private:
    struct Caches;
    QLocale locale_;
    std::unique_ptr<Caches> caches_;
};

}  // namespace report
