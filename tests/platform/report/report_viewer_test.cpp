// The page viewer: generation into it, navigation, zoom, status, scrolling, printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "report/generator.h"
#include "report/print.h"
#include "report/units.h"
#include "report/viewer.h"
#include "report_test_support.h"
#include "scoped_env.h"

namespace report {
namespace {

// Ten pages, one row each, with "Row N" on page N.
struct TenPages {
    // The report keeps a plain pointer to these rows, so they are declared first: members go in
    // reverse order, and the report is gone before its data.
    MemoryPipeline rows{QStringLiteral("Rows"), {{"N", FieldType::Integer}}};
    Report report{QStringLiteral("Ten")};
    // One row fills one page: on 297 mm paper a 250 mm detail band leaves less than 47 mm, too
    // little for a second row.
    TenPages() {
        report.pipeline = &rows;
        report.settings.paperWidth = 210;
        report.settings.paperHeight = 297;
        report.detail.height = 250;
        auto& n = report.detail.add<DBText>(QStringLiteral("N"));
        n.field = QStringLiteral("N");
        n.setGeometry(10, 10, 50, 5);
        // The quoted part is printed literally and the 0 takes the number, so row 7 prints "Row
        // 7", the text the tests search for.
        n.displayFormat = QStringLiteral("'Row '0");
        report.pageFooter.height = 6;
        // The footer prints the page number with the total, for instance "Página 3 de 10", which
        // shows in a printed range which page of the whole report it is.
        auto& page = report.pageFooter.add<SystemVariable>(QStringLiteral("Page"));
        page.setGeometry(100, 0, 90, 5);
        for (int i = 1; i <= 10; ++i) rows.addRow({qint64(i)});
    }
};

// Each test gets a shown viewer that has the report but no document yet. The tests call generate()
// themselves, so they can hook or change the report first.
class ReportViewer : public ::testing::Test {
protected:
    void SetUp() override {
        viewer.resize(900, 700);
        viewer.setReport(&pages.report);
        viewer.show();
    }
    // Declared before the viewer, which was given this report's address, so the viewer is
    // destroyed first.
    TenPages pages;
    PageViewer viewer;
};

// The footer hook runs once for each page from inside generate(), which lets the test sample the
// viewer halfway through the work.
TEST_F(ReportViewer, FirstPageShowsWhileTheRestIsStillGenerating) {
    std::vector<std::pair<int, QString>> seen;  // viewer state while later pages generate
    pages.report.pageFooter.beforePrint = [&](Band&) {
        seen.emplace_back(viewer.absolutePageNo(), viewer.statusText());
    };
    QSignalSpy finished(&viewer, &PageViewer::generationFinished);
    // The call returns only when the last page is done, so the spy must exist before it and can be
    // read right after it.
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

// Generation comes before the spies, so the signals it sends itself are not counted.
TEST_F(ReportViewer, NavigationClampsAndNotifies) {
    viewer.generate();
    QSignalSpy pageSpy(&viewer, &PageViewer::pageChanged);
    QSignalSpy statusSpy(&viewer, &PageViewer::statusChanged);
    struct Step {
        std::function<void()> action;
        int expected;
    };
    // The steps form a sequence: each starts on the page where the one before it stopped,
    // beginning with page 1. Reordering them changes the expected pages.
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
    // The pages run 1, 2, 10, 10, 9, 4, 10, 1, 1, 1: six moves, and three steps that stay where
    // they are.
    EXPECT_EQ(pageSpy.count(), 6);  // only real changes notify
    EXPECT_EQ(statusSpy.count(), 6);
    viewer.gotoPage(7);
    EXPECT_EQ(viewer.statusText(), "Página 7 de 10");
    // Document pages are indexed from 0 here while the viewer counts from 1, so index 6 is page 7.
    const auto texts = test::pageTexts(*viewer.document(), 6);
    EXPECT_TRUE(texts.contains(QStringLiteral("Row 7")));
}

TEST_F(ReportViewer, ZoomSettingsAndScrollArea) {
    viewer.generate();
    viewer.setThumbnailsVisible(false);
    // Pixels per millimetre at scale 1; at 96 dpi that is about 3.78, which makes a 210 mm page
    // some 794 pixels wide.
    const double real = units::pxPerMm(viewer.logicalDpiX());
    viewer.setZoomSetting(PageViewer::Zoom::PageWidth);
    // The scaled page width plus 60 pixels must fill the visible width, with one pixel allowed for
    // rounding.
    EXPECT_NEAR(viewer.scale() * real * 210 + 60, viewer.visibleWidth(), 1.0);
    EXPECT_EQ(viewer.horizontalRange(), viewer.visibleWidth());  // nothing to scroll sideways
    viewer.setZoomSetting(PageViewer::Zoom::WholePage);
    EXPECT_LE(viewer.scale() * real * 297 + 60, viewer.visibleHeight() + 1.0);
    // A range includes the visible part, so a range equal to the visible height means that there
    // is nothing to scroll.
    EXPECT_EQ(viewer.verticalRange(), viewer.visibleHeight());
    EXPECT_EQ(viewer.verticalPosition(), 0);
    // Giving a percentage also switches the setting from WholePage to Percentage, as the check
    // below confirms.
    viewer.setZoomPercentage(100);
    EXPECT_DOUBLE_EQ(viewer.scale(), 1.0);
    EXPECT_EQ(viewer.zoomSetting(), PageViewer::Zoom::Percentage);
    // At 150 % the page is about 1190 pixels wide at 96 dpi, more than the 900 of the window, so
    // both directions have to scroll.
    viewer.setZoomPercentage(150);
    EXPECT_GT(viewer.verticalRange(), viewer.visibleHeight());
    // The furthest position is the range less what is visible: a range of 1700 with 600 visible
    // stops at 1100. The scroll bar's maximum must agree.
    const int bottom = viewer.verticalRange() - viewer.visibleHeight();
    viewer.setVerticalPosition(bottom);
    EXPECT_EQ(viewer.verticalPosition(), bottom);
    EXPECT_EQ(viewer.verticalScrollBar()->maximum(), bottom);
    EXPECT_GT(viewer.verticalLineIncrement(), 0);
    EXPECT_GT(viewer.horizontalRange(), viewer.visibleWidth());
}

// The report is handed over again after each change of its settings, because setReport() is the
// step expected to bring the thumbnails into line with them.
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
    // Counts the pixels of one line across the middle of the window that have exactly the
    // background colour; each match adds 1.
    for (int x = 0; x < shot.width(); ++x)
        background += shot.pixelColor(x, shot.height() / 2) == QColor(128, 128, 128);
    EXPECT_GE(background, 30);
}

// A handler stands in for the print dialog: it records what print() offers, then fills in whatever
// `answer` holds at that moment.
TEST_F(ReportViewer, PrintsWhereTheDialogSays) {
    viewer.generate();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    const QString archive = dir.filePath(QStringLiteral("kept\\1.raf"));  // a backslash is a name
    PrintSetup offered;
    PrintSetup answer;
    setPrintDialog([&](PrintSetup& setup) {
        // Copied before the answers overwrite the setup, so `offered` keeps the proposed names and
        // page count of the last print that reached this handler.
        offered = setup;
        setup.output = answer.output;
        setup.fileName = answer.fileName;
        setup.range = answer.range;
        return true;
    });
    // The handler passes on only the output, the file name and the range; the other values of this
    // initializer never reach print().
    answer = {PrintSetup::Output::PdfFile, {}, {2, 3}, 1, pdf};
    EXPECT_TRUE(viewer.print());
    answer = {PrintSetup::Output::ArchiveFile, {}, {2, 3}, 1, archive};
    EXPECT_TRUE(viewer.print());
    // A name made of blanks counts as no name.
    answer = {PrintSetup::Output::PdfFile, {}, {}, 1, QStringLiteral("  ")};
    EXPECT_THROW(viewer.print(), Error);  // a file output needs a file
    // The permission is enforced by print() itself, even if the dialog answers with an archive.
    // The added "x" gives a name that no earlier print created, so the check for its absence means
    // something.
    pages.report.settings.allowPrintToArchive = false;
    answer = {PrintSetup::Output::ArchiveFile, {}, {}, 1, archive + QStringLiteral("x")};
    EXPECT_THROW(viewer.print(), Error);
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral("x")));
    setPrintDialog([](PrintSetup&) { return false; });
    EXPECT_FALSE(viewer.print());  // cancelled
    // The handler is not part of the viewer, so it is cleared here; otherwise later tests would
    // inherit one that always cancels.
    setPrintDialog({});

    EXPECT_EQ(offered.pageCount, 10);
    EXPECT_TRUE(offered.pdfFileName.endsWith(u"/Report.pdf")) << offered.pdfFileName.toStdString();
    EXPECT_TRUE(offered.archiveFileName.endsWith(u"/ReportArchive.raf"));
    // The placeholders of the default names are already replaced when the dialog sees them.
    EXPECT_FALSE(offered.pdfFileName.contains(u"($"));
    // Pages 2 and 3 become pages 1 and 2 of the PDF, but their footers keep the numbering of the
    // whole report.
    ASSERT_EQ(test::pdfPageCount(pdf), 2);
    EXPECT_TRUE(test::pdfPageText(pdf, 1).contains(u"Row 2"));
    EXPECT_TRUE(test::pdfPageText(pdf, 2).contains(u"Página 3 de 10"));
    // An archive keeps every page, whatever the range.
    EXPECT_EQ(Document::openArchive(archive)->pageCount(), 10);
}

// A fresh account has no documents folder: the default file name creates it; a file in any
// other missing folder still fails.
TEST_F(ReportViewer, TheDefaultFileNameCreatesTheDocumentsFolder) {
    viewer.generate();
    QTemporaryDir home;
    // Both variables point into the empty folder: Qt finds the documents folder through the home
    // directory and the user-dirs file under the configuration directory, and the real account's
    // settings must not leak in.
    testsupport::ScopedEnv homeEnv("HOME", home.path().toUtf8());
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    // Without this the test would prove nothing, since the folder might have been there before the
    // print.
    ASSERT_FALSE(QFileInfo::exists(documents));
    setPrintDialog([](PrintSetup& setup) {
        setup.output = PrintSetup::Output::PdfFile;
        setup.fileName = setup.pdfFileName;  // OK on the name offered
        return true;
    });
    EXPECT_TRUE(viewer.print());
    EXPECT_EQ(test::pdfPageCount(documents + QStringLiteral("/Report.pdf")), 10);

    setPrintDialog([&](PrintSetup& setup) {
        setup.output = PrintSetup::Output::PdfFile;
        setup.fileName = home.filePath(QStringLiteral("missing/Report.pdf"));
        return true;
    });
    EXPECT_THROW(viewer.print(), Error);
    // The failed print must not have created the folder on its way to the error.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("missing"))));
    setPrintDialog({});
}

// The browse button beside the file name picks the file in a save dialog.
TEST(ReportPrintDialog, TheBrowseButtonPicksTheFile) {
    QTemporaryDir dir;
    ReportSettings settings;
    PrintSetup setup = printSetupFor(settings, 3);
    const QString picked = dir.filePath(QStringLiteral("escolhido.pdf"));
    // Starts as true, so the check below fails if the callback never gets as far as setting it.
    bool browseEnabledForPrinter = true;
    // execPrintDialog() blocks in its own event loop. A timer queued beforehand fires inside that
    // loop, when the dialog is already the active modal window.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* browse = dialog->findChild<QToolButton*>("browse");
        ASSERT_TRUE(browse);
        // Read before the file box is ticked, while the output is still the printer.
        browseEnabledForPrinter = browse->isEnabled();
        dialog->findChild<QCheckBox*>("toFile")->setChecked(true);
        // The click opens a second modal dialog and does not return until that closes, so the
        // timer that answers it has to be queued first.
        QTimer::singleShot(0, [&] {
            auto* save = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(save);
            save->selectFile(picked);
            // Called by name because QFileDialog declares accept() as protected.
            QMetaObject::invokeMethod(save, "accept");
        });
        browse->click();
        dialog->accept();
    });
    ASSERT_TRUE(execPrintDialog(setup));
    EXPECT_FALSE(browseEnabledForPrinter);
    EXPECT_EQ(setup.output, PrintSetup::Output::PdfFile);
    EXPECT_EQ(setup.fileName, picked);
}

// The engine's own dialog, answered on screen: the file outputs the report allows, each with
// its default name, and the page range.
TEST(ReportPrintDialog, OffersTheAllowedFileOutputsWithTheirDefaultNames) {
    ReportSettings settings;
    // The placeholder and the backslash must both be resolved: the name shown ends in
    // "/Arquivo.raf".
    settings.archiveFileName = QStringLiteral("($MyDocuments)\\Arquivo.raf");
    PrintSetup setup = printSetupFor(settings, 10);
    QStringList kinds;
    QString shownName;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* fileKind = dialog->findChild<QComboBox*>("fileKind");
        for (int i = 0; i < fileKind->count(); ++i) kinds << fileKind->itemText(i);
        dialog->findChild<QCheckBox*>("toFile")->setChecked(true);
        // Choosing the second kind also swaps the proposed file name, so the name is read after
        // this line.
        fileKind->setCurrentIndex(1);
        shownName = dialog->findChild<QLineEdit*>("fileName")->text();
        dialog->findChild<QRadioButton*>("somePages")->setChecked(true);
        dialog->findChild<QSpinBox*>("fromPage")->setValue(4);
        dialog->findChild<QSpinBox*>("toPage")->setValue(2);
        dialog->accept();
    });
    ASSERT_TRUE(execPrintDialog(setup));
    EXPECT_EQ(kinds, QStringList({"PDF", "Arquivo de relatório"}));
    EXPECT_TRUE(shownName.endsWith(u"/Arquivo.raf"));
    EXPECT_FALSE(shownName.contains(u"($"));
    EXPECT_EQ(setup.output, PrintSetup::Output::ArchiveFile);
    EXPECT_EQ(setup.fileName, shownName);
    EXPECT_EQ(setup.range.from, 2);  // the range reads in page order
    EXPECT_EQ(setup.range.to, 4);

    settings.allowPrintToFile = false;
    settings.allowPrintToArchive = false;
    // The setup is built anew, since the permissions were changed in the settings after the first
    // one was made.
    setup = printSetupFor(settings, 10);
    bool fileOffered = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        fileOffered = dialog->findChild<QCheckBox*>("toFile")->isEnabled();
        dialog->reject();
    });
    EXPECT_FALSE(execPrintDialog(setup));
    EXPECT_FALSE(fileOffered);
}

// The cancel is requested while the footer of page 3 prints, when two pages are complete. The page
// in progress is still finished, which makes three.
TEST_F(ReportViewer, CancelledGenerationKeepsThePagesMadeSoFar) {
    pages.report.pageFooter.beforePrint = [&](Band&) {
        if (viewer.pageCount() == 2) viewer.cancelGeneration();
    };
    EXPECT_FALSE(viewer.generate());
    EXPECT_EQ(viewer.pageCount(), 3);
    EXPECT_FALSE(viewer.document()->complete());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    // The total is not known when generation stops early, so the footer shows "..." in its place.
    EXPECT_TRUE(test::pageTexts(*viewer.document(), 0).contains(QStringLiteral("Página 1 de ...")));
}

// Uses a viewer of its own, because the fixture's already has a report. Page number 0 stands for
// no page.
TEST_F(ReportViewer, GeneratingWithoutAReportIsAnError) {
    PageViewer empty;
    EXPECT_THROW(empty.generate(), Error);
    EXPECT_EQ(empty.absolutePageNo(), 0);
    empty.nextPage();  // no document: nothing happens
    EXPECT_EQ(empty.pageCount(), 0);
}

}  // namespace
}  // namespace report
