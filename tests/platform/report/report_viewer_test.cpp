// The page viewer: generation into it, navigation, zoom, status, scrolling, printing.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>

#include "report/generator.h"
#include "report/print.h"
#include "report/units.h"
#include "report/viewer.h"
#include "report_test_support.h"

namespace report {
namespace {

// Ten pages, one row each, with "Row N" on page N.
struct TenPages {
    MemoryPipeline rows{QStringLiteral("Rows"), {{"N", FieldType::Integer}}};
    Report report{QStringLiteral("Ten")};
    TenPages() {
        report.pipeline = &rows;
        report.settings.paperWidth = 210;
        report.settings.paperHeight = 297;
        report.detail.height = 250;
        auto& n = report.detail.add<DBText>(QStringLiteral("N"));
        n.field = QStringLiteral("N");
        n.setGeometry(10, 10, 50, 5);
        n.displayFormat = QStringLiteral("'Row '0");
        report.pageFooter.height = 6;
        auto& page = report.pageFooter.add<SystemVariable>(QStringLiteral("Page"));
        page.setGeometry(100, 0, 90, 5);
        for (int i = 1; i <= 10; ++i) rows.addRow({qint64(i)});
    }
};

class ReportViewer : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.resize(900, 700);
        viewer.setReport(&pages.report);
        viewer.show();
    }
    TenPages pages;
    PageViewer viewer;
};

TEST_F(ReportViewer, FirstPageShowsWhileTheRestIsStillGenerating) {
    std::vector<std::pair<int, QString>> seen;  // viewer state while later pages generate
    pages.report.pageFooter.beforePrint = [&](Band&) {
        seen.emplace_back(viewer.absolutePageNo(), viewer.statusText());
    };
    QSignalSpy finished(&viewer, &PageViewer::generationFinished);
    ASSERT_TRUE(viewer.generate());
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[0].first, 0);  // nothing before page 1 exists
    EXPECT_EQ(seen[5].first, 1);  // page 1 is shown while page 6 is made
    EXPECT_TRUE(seen[5].second.startsWith(QStringLiteral("Gerando página")));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(viewer.statusText(), "Página 1 de 10");
    EXPECT_EQ(viewer.pageCount(), 10);
    EXPECT_TRUE(viewer.document()->complete());
}

TEST_F(ReportViewer, NavigationClampsAndNotifies) {
    viewer.generate();
    QSignalSpy pageSpy(&viewer, &PageViewer::pageChanged);
    QSignalSpy statusSpy(&viewer, &PageViewer::statusChanged);
    struct Step {
        std::function<void()> action;
        int expected;
    };
    const Step steps[] = {
        {[&] { viewer.nextPage(); }, 2},    {[&] { viewer.lastPage(); }, 10},
        {[&] { viewer.nextPage(); }, 10},  // no page after the last
        {[&] { viewer.priorPage(); }, 9},   {[&] { viewer.gotoPage(4); }, 4},
        {[&] { viewer.gotoPage(99); }, 10}, {[&] { viewer.gotoPage(-3); }, 1},
        {[&] { viewer.priorPage(); }, 1},   {[&] { viewer.firstPage(); }, 1},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(viewer.absolutePageNo(), step.expected);
    }
    EXPECT_EQ(pageSpy.count(), 6);  // only real changes notify
    EXPECT_EQ(statusSpy.count(), 6);
    viewer.gotoPage(7);
    EXPECT_EQ(viewer.statusText(), "Página 7 de 10");
    const auto texts = test::pageTexts(*viewer.document(), 6);
    EXPECT_TRUE(texts.contains(QStringLiteral("Row 7")));
}

TEST_F(ReportViewer, ZoomSettingsAndScrollArea) {
    viewer.generate();
    viewer.setThumbnailsVisible(false);
    const double real = units::pxPerMm(viewer.logicalDpiX());
    viewer.setZoomSetting(PageViewer::Zoom::PageWidth);
    EXPECT_NEAR(viewer.scale() * real * 210 + 60, viewer.visibleWidth(), 1.0);
    EXPECT_EQ(viewer.horizontalRange(), viewer.visibleWidth());  // nothing to scroll sideways
    viewer.setZoomSetting(PageViewer::Zoom::WholePage);
    EXPECT_LE(viewer.scale() * real * 297 + 60, viewer.visibleHeight() + 1.0);
    EXPECT_EQ(viewer.verticalRange(), viewer.visibleHeight());
    EXPECT_EQ(viewer.verticalPosition(), 0);
    viewer.setZoomPercentage(100);
    EXPECT_DOUBLE_EQ(viewer.scale(), 1.0);
    EXPECT_EQ(viewer.zoomSetting(), PageViewer::Zoom::Percentage);
    viewer.setZoomPercentage(150);
    EXPECT_GT(viewer.verticalRange(), viewer.visibleHeight());
    const int bottom = viewer.verticalRange() - viewer.visibleHeight();
    viewer.setVerticalPosition(bottom);
    EXPECT_EQ(viewer.verticalPosition(), bottom);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), bottom);
    EXPECT_GT(viewer.verticalLineIncrement(), 0);
    EXPECT_GT(viewer.horizontalRange(), viewer.visibleWidth());
}

TEST_F(ReportViewer, ThumbnailsFollowThePreviewAids) {
    pages.report.settings.previewAids.thumbnailsVisible = false;
    viewer.setReport(&pages.report);
    EXPECT_FALSE(viewer.thumbnailsVisible());
    pages.report.settings.previewAids.thumbnailsVisible = true;
    viewer.setReport(&pages.report);
    EXPECT_TRUE(viewer.thumbnailsVisible());
    viewer.generate();
    viewer.gotoPage(3);
    viewer.setBackgroundColor(QColor(128, 128, 128));
    const QImage shot = viewer.grab().toImage();
    shot.save(test::artefactDir() + QStringLiteral("/viewer.png"));
    int background = 0;  // the spacing around the page shows the background colour
    for (int x = 0; x < shot.width(); ++x)
        background += shot.pixelColor(x, shot.height() / 2) == QColor(128, 128, 128);
    EXPECT_GE(background, 30);
}

TEST_F(ReportViewer, PrintsTheRangeChosenInTheDialog) {
    viewer.generate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    int offeredPages = 0;
    setPrintDialog([&](QPrinter& printer, int pageCount) {
        offeredPages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return true;
    });
    EXPECT_TRUE(viewer.print());
    setPrintDialog([](QPrinter&, int) { return false; });
    EXPECT_FALSE(viewer.print());  // cancelled
    setPrintDialog({});
    EXPECT_EQ(offeredPages, 10);
    ASSERT_EQ(test::pdfPageCount(pdf), 2);
    EXPECT_TRUE(test::pdfPageText(pdf, 1).contains(u"Row 2"));
    EXPECT_TRUE(test::pdfPageText(pdf, 2).contains(u"Página 3 de 10"));
}

TEST_F(ReportViewer, CancelledGenerationKeepsThePagesMadeSoFar) {
    pages.report.pageFooter.beforePrint = [&](Band&) {
        if (viewer.pageCount() == 2) viewer.cancelGeneration();
    };
    EXPECT_FALSE(viewer.generate());
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_FALSE(viewer.document()->complete());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(test::pageTexts(*viewer.document(), 0).contains(QStringLiteral("Página 1 de ...")));
}

TEST_F(ReportViewer, GeneratingWithoutAReportIsAnError) {
    PageViewer empty;
    EXPECT_THROW(empty.generate(), Error);
    EXPECT_EQ(empty.absolutePageNo(), 0);
    empty.nextPage();  // no document: nothing happens
    EXPECT_EQ(empty.pageCount(), 0);
}

}  // namespace
}  // namespace report
