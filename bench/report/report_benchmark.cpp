// Report engine benchmark. Prints ratios measured in this same run:
//  - PDF of a grouped 100,000-row landscape layout: our time vs ReportLab's (peer script);
//  - time to the first page on screen: 100,000 rows vs 1,000 rows;
//  - peak resident memory generating the PDF: 100,000 rows vs 10,000 rows (child processes);
//  - PDF bytes per page.
// usage: bench_report [--rows N] [--skip-peer]     (internal: --child-rss N PATH)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "freight_like_layout.h"
#include "report/generator.h"
#include "report/output.h"
#include "report/viewer.h"

namespace {

struct PdfRun {
    double seconds;
    double generationSeconds;  // of `seconds`: layout into the page store, before painting
    int pages;
    qint64 bytes;
};

PdfRun ourPdf(int rows, const QString& path) {
    bench::SyntheticTrips trips(rows);
    report::Report r(QStringLiteral("bench"));
    bench::buildLayout(r, trips);
    QElapsedTimer timer;
    timer.start();
    auto document = report::generate(r);
    const double generation = timer.elapsed() / 1000.0;
    report::writePdf(*document, path, r.settings);
    return {timer.elapsed() / 1000.0, generation, document->pageCount(), QFileInfo(path).size()};
}

double peerPdf(int rows, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(FRETE_BENCH_DIR "/reportlab_peer.py"), QString::number(rows), path});
    if (!peer.waitForFinished(-1) || peer.exitCode() != 0) return -1;
    return timer.elapsed() / 1000.0;
}

// Seconds from asking the viewer to generate until page 1 is on screen: page 2's header starts
// only after the viewer painted page 1. Best of three runs.
double firstPageSeconds(int rows) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        bench::SyntheticTrips trips(rows);
        report::Report r(QStringLiteral("bench"));
        bench::buildLayout(r, trips);
        report::PageViewer viewer;
        viewer.resize(1200, 800);
        viewer.setReport(&r);
        viewer.show();
        QElapsedTimer timer;
        int headers = 0;
        r.pageHeader.beforePrint = [&](report::Band&) {
            if (++headers == 2) {
                best = std::min(best, timer.elapsed() / 1000.0);
                viewer.cancelGeneration();
            }
        };
        timer.start();
        viewer.generate();
    }
    return best;
}

long childPeakRssKb(const QString& self, int rows, const QString& path) {
    QProcess child;
    child.start(self, {QStringLiteral("--child-rss"), QString::number(rows), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return -1;
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed().toLong();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--child-rss") {
        const PdfRun run = ourPdf(args[2].toInt(), args[3]);
        if (run.pages < 1) return 1;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld\n", usage.ru_maxrss);
        return 0;
    }
    int rows = 100000;
    if (const qsizetype i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args[i + 1].toInt();
    const bool skipPeer = args.contains(QStringLiteral("--skip-peer"));
    QTemporaryDir dir;

    const PdfRun ours = ourPdf(rows, dir.filePath(QStringLiteral("ours.pdf")));
    std::printf("ours:      %d rows, %d pages, %.2f s (generation %.2f s), %.0f pages/s\n", rows,
                ours.pages, ours.seconds, ours.generationSeconds, ours.pages / ours.seconds);
    std::printf("pdf size:  %lld bytes, %.0f bytes/page\n", static_cast<long long>(ours.bytes),
                static_cast<double>(ours.bytes) / ours.pages);
    if (!skipPeer) {
        const double peer = peerPdf(rows, dir.filePath(QStringLiteral("peer.pdf")));
        const qint64 peerBytes = QFileInfo(dir.filePath(QStringLiteral("peer.pdf"))).size();
        std::printf("reportlab: %.2f s, %lld bytes\n", peer, static_cast<long long>(peerBytes));
        std::printf("RATIO speed (reportlab time / our time): %.2f  (target >= 5)\n",
                    peer / ours.seconds);
    }

    firstPageSeconds(1000);  // warm-up: fonts and caches
    const double small = firstPageSeconds(1000);
    const double big = firstPageSeconds(rows);
    std::printf("first page: %.4f s at 1,000 rows, %.4f s at %d rows\n", small, big, rows);
    std::printf("RATIO first page (%d rows / 1,000 rows): %.2f  (target <= 1.5)\n", rows,
                big / small);

    const QString self = QCoreApplication::applicationFilePath();
    const long rssSmall = childPeakRssKb(self, rows / 10, dir.filePath(QStringLiteral("s.pdf")));
    const long rssBig = childPeakRssKb(self, rows, dir.filePath(QStringLiteral("b.pdf")));
    std::printf("peak RSS: %ld KB at %d rows, %ld KB at %d rows\n", rssSmall, rows / 10, rssBig,
                rows);
    std::printf("RATIO peak RSS (%d rows / %d rows): %.2f  (target <= 2)\n", rows, rows / 10,
                static_cast<double>(rssBig) / rssSmall);
    return 0;
}
