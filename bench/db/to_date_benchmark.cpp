// TO_DATE over long formats: the parser's cost per format character at 10,000 and at 160,000
// characters, and their ratio, measured in the same run. A parser linear in the format's
// length keeps the ratio near 1; one that copies the rest of the format at every step (as it
// once did: 0.9 s at 40,000 characters, 12 s at 160,000) multiplies it by the length's ratio.
// usage: bench_to_date
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "date_format.h"

namespace {

// Best of a few parses of a date with a format of `length` characters, in ns per character.
double nanosPerFormatChar(int length) {
    const QString format = QStringLiteral("DD/MM/YYYY") + QString(length - 10, u'-');
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QDateTime parsed = db::dialect::parseOracleDate(QStringLiteral("17/12/2026"), format);
        best = std::min(best, double(timer.nsecsElapsed()) / length);
        if (!parsed.isValid()) std::puts("the date did not parse");
    }
    return best;
}

}  // namespace

int main() {
    const double shortFormat = nanosPerFormatChar(10000);
    const double longFormat = nanosPerFormatChar(160000);
    std::printf("TO_DATE per format character: %.1f ns at 10,000, %.1f ns at 160,000\n",
                shortFormat, longFormat);
    std::printf("ratio (1 is linear, 16 quadratic): %.2f\n", longFormat / shortFormat);
    return 0;
}
