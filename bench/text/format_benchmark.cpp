// Formatter benchmark: a report formats millions of amounts and dates, so the formatter's cost
// per value is printed as a ratio against Qt's own conversion of the same values in this run
// (QLocale::toString with two decimals, which neither groups by pattern nor caches anything).
// usage: bench_text [--values N]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "text/format.h"

namespace {

// Best of a few runs of `body` over all values, in nanoseconds per value.
template <class Body>
double nanosPerValue(size_t count, Body body) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        qsizetype length = 0;
        for (size_t i = 0; i < count; ++i) length += body(i);
        best = std::min(best, double(timer.nsecsElapsed()) / double(count));
        if (length == 0) std::puts("");  // keeps the work observable
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    size_t count = 1000000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--values"));
    if (at > 0 && at + 1 < args.size()) count = args[at + 1].toULongLong();

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    text::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    std::vector<QVariant> amounts;
    std::vector<QVariant> dates;
    amounts.reserve(count);
    dates.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        amounts.emplace_back(double(i * 7919 % 1000000) * 1.37 - 200000);
        dates.emplace_back(QDateTime(QDate(2020, 1, 1).addDays(qint64(i % 2000)), QTime(0, 0)));
    }
    const QString f2 = QStringLiteral("#,0.00;-#,0.00");
    const QString f2p = QStringLiteral("#,0.00;(#,0.00)");
    const QLocale locale;
    text::Formatter formatter;

    const double baseline = nanosPerValue(
        count, [&](size_t i) { return locale.toString(amounts[i].toDouble(), 'f', 2).size(); });
    const double amount =
        nanosPerValue(count, [&](size_t i) { return formatter.value(amounts[i], f2).size(); });
    const double parentheses =
        nanosPerValue(count, [&](size_t i) { return formatter.value(amounts[i], f2p).size(); });
    const double date =
        nanosPerValue(count, [&](size_t i) { return formatter.value(dates[i], {}).size(); });

    std::printf("values: %zu\n", count);
    std::printf("QLocale::toString 'f' 2 (baseline): %.1f ns per value\n", baseline);
    std::printf("\"#,0.00;-#,0.00\":   %.2f x baseline\n", amount / baseline);
    std::printf("\"#,0.00;(#,0.00)\":  %.2f x baseline\n", parentheses / baseline);
    std::printf("date, short format: %.2f x baseline\n", date / baseline);
    return 0;
}
