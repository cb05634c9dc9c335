// The one formatter's number and date patterns: any pattern over any value gives the same text
// through the caching Formatter as through the plain functions, text bounded by the pattern, and
// the short date reads back what it prints.
#include <QDateTime>
#include <QLocale>
#include <QVariant>
#include <bit>
#include <cmath>

#include "fuzz_support.h"
#include "text/format.h"

namespace {

const text::Conventions& brazilian() {
    static const text::Conventions c = [] {
        text::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        return text::conventions(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }();
    return c;
}

// Generous: the longest expansion is a long date or a 309-digit number with separators.
bool bounded(const QString& out, const QString& pattern) {
    return out.size() <= 1024 + 16 * pattern.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const text::Conventions& with = brazilian();
    const int mode = in.ConsumeIntegralInRange(0, 3);
    if (mode == 0) {
        // Any double (infinities, NaNs and subnormals too) or one with two decimals.
        const double value = in.ConsumeBool()
                                 ? std::bit_cast<double>(in.ConsumeIntegral<uint64_t>())
                                 : double(in.ConsumeIntegral<int32_t>()) / 100;
        const QString pattern = fuzz::rest(in);
        const QString out = text::formatNumber(value, pattern, with);
        text::Formatter formatter(with);
        FUZZ_CHECK(formatter.number(value, pattern) == out, pattern);
        FUZZ_CHECK(formatter.number(value, pattern) == out, pattern);  // from the cache
        FUZZ_CHECK(bounded(out, pattern), pattern);
        if (!std::isfinite(value)) FUZZ_CHECK(out.isEmpty(), pattern);
    } else if (mode == 1) {
        // Any instant from year 1 to 9999, to the millisecond.
        const qint64 first = QDateTime(QDate(1, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
        const qint64 last =
            QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)).toMSecsSinceEpoch();
        const QDateTime value =
            QDateTime::fromMSecsSinceEpoch(in.ConsumeIntegralInRange<qint64>(first, last));
        const QString pattern = fuzz::rest(in);
        const QString out = text::formatDateTime(value, pattern, with);
        text::Formatter formatter(with);
        FUZZ_CHECK(formatter.dateTime(value, pattern) == out, pattern);
        FUZZ_CHECK(bounded(out, pattern), pattern);
        // Without a pattern a value prints as the short date instead.
        if (!pattern.isEmpty())
            FUZZ_CHECK(text::formatValue(QVariant(value), pattern, false, with) == out, pattern);
    } else if (mode == 2) {
        // What a user types into a date field: when it reads as a date, that date prints and
        // reads back unchanged.
        const QString typed = fuzz::rest(in);
        const QDate date = text::strToDate(typed);
        if (date.isValid()) {
            const QString printed = text::dateToStr(date);
            FUZZ_CHECK(text::strToDate(printed) == date, typed + QStringLiteral(" => ") + printed);
        }
    } else {
        const QString pattern = fuzz::rest(in);
        (void)text::toQtPattern(pattern);
    }
    return 0;
}
