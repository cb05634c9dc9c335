// Report engine benchmark. Prints ratios measured in this same run:
//  - PDF of a grouped 100,000-row landscape layout: our time vs ReportLab's (peer script);
//  - our PDF writer vs Qt's QPdfWriter painted through PageRenderer, on the same pages;
//  - time to the first page on screen: 100,000 rows vs 1,000 rows;
//  - peak resident memory generating the PDF: 100,000 rows vs 10,000 rows (child processes);
//  - PDF bytes per page.
// usage: bench_report [--rows N] [--skip-peer]     (internal: --child-rss N PATH)
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "freight_like_layout.h"
#include "report/generator.h"
#include "report/output.h"
#include "report/render.h"

namespace {

struct PdfRun {
    double seconds;
    double generationSeconds;  // of `seconds`: layout into the page store, before painting
    double bestWriteSeconds;   // the PDF writer alone, best of `writes` runs
    int pages;
    qint64 bytes;
};

PdfRun ourPdf(int rows, const QString& path, int writes = 1) {
    bench::SyntheticTrips trips(rows);
    report::Report r(QStringLiteral("bench"));
    bench::buildLayout(r, trips);
    QElapsedTimer timer;
    timer.start();
    auto document = report::generate(r);
    const double generation = timer.elapsed() / 1000.0;
    report::writePdf(*document, path, r.settings);
    const double seconds = timer.elapsed() / 1000.0;
    double bestWrite = seconds - generation;
    for (int i = 1; i < writes; ++i) {
        timer.restart();
        report::writePdf(*document, path, r.settings);
        bestWrite = std::min(bestWrite, timer.elapsed() / 1000.0);
    }
    return {seconds, generation, bestWrite, document->pageCount(), QFileInfo(path).size()};
}

// Qt's own PDF writer, painted through PageRenderer as the printer is: the writer ours replaced.
// Only the writing is timed, on the same generated pages as ourPdf's.
struct QtPdfRun {
    double seconds;
    qint64 bytes;
};

QtPdfRun qtPdfWriter(int rows, const QString& path) {
    bench::SyntheticTrips trips(rows);
    report::Report r(QStringLiteral("bench"));
    bench::buildLayout(r, trips);
    const auto document = report::generate(r);
    QElapsedTimer timer;
    timer.start();
    {
        QPdfWriter writer(path);
        const double w = document->pageWidth(), h = document->pageHeight();
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(),
                      QPageSize::FuzzyMatch),
            w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        report::PageRenderer renderer(*document, writer);
        const double pxPerMm = writer.resolution() / 25.4;
        for (int page = 0; page < document->pageCount(); ++page) {
            if (page > 0) writer.newPage();
            renderer.paint(painter, page, QPointF(0, 0), pxPerMm);
        }
    }
    return {timer.elapsed() / 1000.0, QFileInfo(path).size()};
}

double cpuSeconds(const rusage& u) {
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds (user + system) of a child process; CPU from the children's usage.
struct ChildRun {
    double wall = -1;
    double cpu = -1;
    QString output;
};

ChildRun runChild(const QString& program, const QStringList& args) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0) return {};
    ChildRun run;
    run.wall = timer.elapsed() / 1000.0;
    getrusage(RUSAGE_CHILDREN, &after);
    run.cpu = cpuSeconds(after) - cpuSeconds(before);
    run.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return run;
}

// Pages of a PDF file as pdfinfo reads them; 0 when it cannot.
int pdfPageCount(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(-1)) return 0;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// Seconds from starting the generation until page 1 is painted as a screen would show it (the
// core's renderer into a window-sized picture): page 2's header starts only after that. Best of
// three runs.
double firstPageSeconds(int rows) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        bench::SyntheticTrips trips(rows);
        report::Report r(QStringLiteral("bench"));
        bench::buildLayout(r, trips);
        const std::unique_ptr<report::Document> document = report::makeDocument(r);
        QImage screen(1200, 800, QImage::Format_ARGB32_Premultiplied);
        report::PageRenderer renderer(*document, screen);
        QElapsedTimer timer;
        bool shown = false;
        report::GenerationObserver observer;
        observer.pageAdded = [&](const report::Document& d) {
            if (shown) return;
            shown = true;
            screen.fill(Qt::white);
            QPainter painter(&screen);
            renderer.paint(painter, 0, QPointF(0, 0), screen.width() / d.pageWidth());
        };
        observer.cancelled = [&] { return shown; };
        timer.start();
        report::generate(r, *document, observer);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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

    const QString self = QCoreApplication::applicationFilePath();
    const PdfRun ours = ourPdf(rows, dir.filePath(QStringLiteral("ours.pdf")), 3);
    std::printf("ours:      %d rows, %d pages, %.2f s (generation %.2f s), %.0f pages/s\n", rows,
                ours.pages, ours.seconds, ours.generationSeconds, ours.pages / ours.seconds);
    std::printf("pdf writer alone: %.2f s, best of 3 writes of the generated pages\n",
                ours.bestWriteSeconds);
    std::printf("pdf size:  %lld bytes, %.0f bytes/page\n", static_cast<long long>(ours.bytes),
                static_cast<double>(ours.bytes) / ours.pages);
    const QtPdfRun qt = qtPdfWriter(rows, dir.filePath(QStringLiteral("qt.pdf")));
    std::printf("QPdfWriter through PageRenderer: %.2f s, %lld bytes, %.0f bytes/page\n",
                qt.seconds, static_cast<long long>(qt.bytes),
                static_cast<double>(qt.bytes) / ours.pages);
    // one write each: ours' first write of the generated pages against Qt's only one
    std::printf(
        "RATIO pdf writer speed (QPdfWriter / ours): %.2f  size (ours / QPdfWriter): %.2f\n",
        qt.seconds / (ours.seconds - ours.generationSeconds),
        static_cast<double>(ours.bytes) / qt.bytes);
    // both sides as child processes: CPU time does not depend on what else the machine runs
    const ChildRun full = runChild(self, {QStringLiteral("--child-rss"), QString::number(rows),
                                          dir.filePath(QStringLiteral("b.pdf"))});
    std::printf("ours (child process):      %.2f s wall, %.2f s CPU\n", full.wall, full.cpu);
    if (!skipPeer) {
        const ChildRun peer =
            runChild(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(FRETE_BENCH_DIR "/reportlab_peer.py"), QString::number(rows),
                      dir.filePath(QStringLiteral("peer.pdf"))});
        std::printf(
            "reportlab (child process): %.2f s wall, %.2f s CPU, %lld bytes\n", peer.wall, peer.cpu,
            static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("peer.pdf"))).size()));
        std::printf("RATIO speed, CPU (reportlab / ours): %.2f  wall: %.2f  (target >= 5)\n",
                    peer.cpu / full.cpu, peer.wall / full.wall);
    }
#ifdef FRETE_LIBHARU_PEER
    {
        const QString path = dir.filePath(QStringLiteral("libharu.pdf"));
        const ChildRun peer =
            runChild(QStringLiteral(FRETE_LIBHARU_PEER), {QString::number(rows), path});
        const int pages = pdfPageCount(path);
        const qint64 bytes = QFileInfo(path).size();
        std::printf(
            "libharu (child process):   %.2f s wall, %.2f s CPU, %d pages, %lld bytes, "
            "%.0f bytes/page\n",
            peer.wall, peer.cpu, pages, static_cast<long long>(bytes),
            pages > 0 ? static_cast<double>(bytes) / pages : 0.0);
        std::printf("RATIO CPU (ours / libharu): %.2f; bytes/page (ours / libharu): %.2f\n",
                    full.cpu / peer.cpu,
                    (static_cast<double>(ours.bytes) / ours.pages) /
                        (static_cast<double>(bytes) / std::max(1, pages)));
    }
#endif

    firstPageSeconds(1000);  // warm-up: fonts and caches
    const double small = firstPageSeconds(1000);
    const double big = firstPageSeconds(rows);
    std::printf("first page: %.4f s at 1,000 rows, %.4f s at %d rows\n", small, big, rows);
    std::printf("RATIO first page (%d rows / 1,000 rows): %.2f  (target <= 1.5)\n", rows,
                big / small);

    const ChildRun small10 =
        runChild(self, {QStringLiteral("--child-rss"), QString::number(rows / 10),
                        dir.filePath(QStringLiteral("s.pdf"))});
    const long rssSmall = small10.output.toLong(), rssBig = full.output.toLong();
    std::printf("peak RSS: %ld KB at %d rows, %ld KB at %d rows\n", rssSmall, rows / 10, rssBig,
                rows);
    std::printf("RATIO peak RSS (%d rows / %d rows): %.2f  (target <= 2)\n", rows, rows / 10,
                static_cast<double>(rssBig) / rssSmall);
    return 0;
}
