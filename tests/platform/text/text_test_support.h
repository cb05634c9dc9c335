// Helpers of the formatter's tests: the library's short date set for one scope.
#pragma once

#include <QString>
#include <ostream>

#include "text/format.h"

// Readable QString values in GoogleTest messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace text::test {

// Sets the library's short date as library start does and empties it again afterwards.
class ScopedShortDate {
public:
    explicit ScopedShortDate(const QString& pattern) { setShortDateFormat(pattern); }
    ~ScopedShortDate() { setShortDateFormat(QString()); }
    ScopedShortDate(const ScopedShortDate&) = delete;
    ScopedShortDate& operator=(const ScopedShortDate&) = delete;
};

}  // namespace text::test
