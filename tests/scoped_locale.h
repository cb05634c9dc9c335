// Sets the process locale (the default QLocale, from which the library takes its separators and
// names) for one scope and restores the previous one on every path out of it.
#pragma once

#include <QLocale>

namespace frete_test {

class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(saved_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    const QLocale saved_;
};

}  // namespace frete_test
