// The preview window driven as a user drives it: opening, page keys, typed page numbers, zoom,
// Esc during generation, printing to a file through the scripted print dialog, and the
// preview operation of the printable form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "controls/NumEdit.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"
#include "host/print_dialog_hook.h"
#include "plugin_fixture.h"
#include "report/layout.h"
#include "report/pipeline.h"
#include "report/print.h"
#include "report/viewer.h"
#include "report_test_support.h"

namespace {

using report::PageViewer;
namespace rt = report::test;

// Three A4 pages, "Row N" near the top of page N and the page number in the footer. At page
// width a maximized window shows only part of a page, so every page scrolls.
struct ThreePages {
    report::MemoryPipeline rows{QStringLiteral("Rows"), {{"N", report::FieldType::Integer}}};
    report::Report report{QStringLiteral("Three")};
    explicit ThreePages(int count = 3) {
        report.pipeline = &rows;
        report.detail.height = 250;
        auto& n = report.detail.add<report::DBText>(QStringLiteral("N"));
        n.field = QStringLiteral("N");
        n.setGeometry(10, 10, 50, 5);
        n.displayFormat = QStringLiteral("'Row '0");
        report.pageFooter.height = 6;
        auto& page = report.pageFooter.add<report::SystemVariable>(QStringLiteral("Page"));
        page.setGeometry(100, 0, 90, 5);
        for (int i = 1; i <= count; ++i) rows.addRow({qint64(i)});
    }
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override { host::installPrintDialogHook(); }
    void TearDown() override { host::removePrintDialogHook(); }

    // Executes a new preview of `report`; `scenario` runs while it is shown, once the window
    // is active (so the page field has had its first focus).
    void run(report::Report& shown, const std::function<void(TF_Preview&)>& scenario) {
        scripted.onModal = [&](ui::Form& form) {
            auto& preview = static_cast<TF_Preview&>(form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
            scenario(preview);
            return int(ui::ModalResult::Cancel);
        };
        TF_Preview preview;
        preview.Execute(&shown);
    }

    ui::ScriptedInteraction scripted;
    ui::ScopedInteraction scope{scripted};
    ThreePages pages;
};

void key(TF_Preview& p, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(p.NumEdit1, k, mods);
}

// An item of the zoom list chosen, as the user picks it.
void chooseZoom(TF_Preview& p, const QString& item) {
    const int index = p.AdrockComboBox1->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    p.AdrockComboBox1->setCurrentIndex(index);
    emit p.AdrockComboBox1->activated(index);
}

int bottom(const PageViewer& v) {
    return v.verticalRange() - v.visibleHeight();
}

TEST_F(Preview, OpensOnPageOneAtPageWidth) {
    run(pages.report, [&](TF_Preview& p) {
        // Generated on the first focus of the page field: no pages would mean no focus.
        ASSERT_GT(p.ppViewer1->pageCount(), 0);
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        EXPECT_TRUE(p.Executed);
        EXPECT_TRUE(p.NumEdit1->hasFocus());
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(p.NumEdit1->text(), "1");
        EXPECT_EQ(p.ppViewer1->zoomSetting(), PageViewer::Zoom::PageWidth);
        EXPECT_EQ(p.AdrockComboBox1->currentText(), "Largura da Página");
        EXPECT_EQ(p.AdrockComboBox1->count(), 9);
        EXPECT_EQ(p.L_Status->text(), "Página 1 de 3");
        EXPECT_EQ(p.caption(), "Visualização");
        EXPECT_TRUE(p.isMaximized());
        EXPECT_TRUE(p.ppViewer1->thumbnailsVisible());
        ASSERT_GT(bottom(*p.ppViewer1), 0) << "the page must scroll for the key tests";
        // Geometry: toolbar, its buttons, the status line; no caption wider than its widget.
        EXPECT_EQ(p.ToolBar1->height(), 55);
        EXPECT_EQ(p.B_Sair->size(), QSize(65, 50));
        EXPECT_EQ(p.SpeedButton3->size(), QSize(25, 25));
        EXPECT_EQ(p.Panel1->height(), 15);
        for (QWidget* w : p.findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QToolButton*>(w) || qobject_cast<QLabel*>(w) ||
                                     qobject_cast<QComboBox*>(w)))
                continue;
            EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
        }

        const QString shot = rt::artefactDir() + "/preview.png";
        ASSERT_TRUE(p.grab().save(shot));
    });
}

TEST_F(Preview, PageKeysScrollWithinAPageAndCrossToTheNext) {
    run(pages.report, [&](TF_Preview& p) {
        PageViewer& v = *p.ppViewer1;
        key(p, Qt::Key_PageDown);  // not at the bottom yet: scrolls
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(v.verticalPosition(), std::min(bottom(v), 10 * v.verticalLineIncrement()));
        key(p, Qt::Key_End);  // bottom of the page, same page
        EXPECT_EQ(v.verticalPosition(), bottom(v));
        EXPECT_EQ(v.absolutePageNo(), 1);
        key(p, Qt::Key_PageDown);  // at the bottom: top of the next page
        EXPECT_EQ(v.absolutePageNo(), 2);
        EXPECT_EQ(v.verticalPosition(), 0);
        EXPECT_EQ(p.NumEdit1->text(), "2");
        key(p, Qt::Key_PageUp);  // at the top: bottom of the previous page
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(v.verticalPosition(), bottom(v));
        key(p, Qt::Key_Home);  // top of the page, same page
        EXPECT_EQ(v.verticalPosition(), 0);
        EXPECT_EQ(v.absolutePageNo(), 1);
        key(p, Qt::Key_PageUp);  // top of the first page: nowhere to go
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(v.verticalPosition(), 0);
        key(p, Qt::Key_Down);
        EXPECT_EQ(v.verticalPosition(), v.verticalLineIncrement());

        key(p, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(v.absolutePageNo(), 3);
        EXPECT_EQ(p.NumEdit1->text(), "3");
        key(p, Qt::Key_Down);
        key(p, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);  // only scrolls
        EXPECT_EQ(v.absolutePageNo(), 3);
        EXPECT_EQ(v.verticalPosition(), 0);
        key(p, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(p.L_Status->text(), "Página 1 de 3");
    });
}

// Up and Left/Right scroll by a line; SpeedButton3 and SpeedButton5 go to the first and the
// next page; "Página Inteira" shows a whole page, which then needs no scrolling.
TEST_F(Preview, ArrowKeysScrollAndTheButtonsAndWholePageDoWhatTheySay) {
    run(pages.report, [&](TF_Preview& p) {
        PageViewer& v = *p.ppViewer1;
        chooseZoom(p, QStringLiteral("100%"));
        ASSERT_EQ(v.zoomPercentage(), 100);
        ASSERT_GT(v.horizontalRange() - v.visibleWidth(), v.horizontalLineIncrement())
            << "the page must scroll sideways at 100%";
        key(p, Qt::Key_Down);
        key(p, Qt::Key_Down);
        key(p, Qt::Key_Up);
        EXPECT_EQ(v.verticalPosition(), v.verticalLineIncrement());
        key(p, Qt::Key_Right);
        key(p, Qt::Key_Right);
        EXPECT_EQ(v.horizontalPosition(), 2 * v.horizontalLineIncrement());
        key(p, Qt::Key_Left);
        EXPECT_EQ(v.horizontalPosition(), v.horizontalLineIncrement());
        key(p, Qt::Key_Left);
        key(p, Qt::Key_Left);  // not past the left edge
        EXPECT_EQ(v.horizontalPosition(), 0);
        EXPECT_EQ(v.absolutePageNo(), 1);  // arrows never turn the page

        p.SpeedButton5->click();
        EXPECT_EQ(v.absolutePageNo(), 2);
        EXPECT_EQ(p.NumEdit1->text(), "2");
        p.SpeedButton5->click();
        p.SpeedButton5->click();  // no page after the last
        EXPECT_EQ(v.absolutePageNo(), 3);
        p.SpeedButton3->click();
        EXPECT_EQ(v.absolutePageNo(), 1);
        EXPECT_EQ(p.L_Status->text(), "Página 1 de 3");

        chooseZoom(p, QStringLiteral("Página Inteira"));
        EXPECT_EQ(v.zoomSetting(), PageViewer::Zoom::WholePage);
        EXPECT_LE(v.verticalRange(), v.visibleHeight() + 1);
        EXPECT_LE(v.horizontalRange(), v.visibleWidth() + 1);
        EXPECT_TRUE(p.NumEdit1->hasFocus());
    });
}

TEST_F(Preview, TypedPageNumberAndEnterGoesThere) {
    run(pages.report, [&](TF_Preview& p) {
        // What is typed replaces the selected number; Enter goes to that page, the nearest page
        // when there is no such one.
        const std::pair<const char*, int> typed[] = {{"2", 2}, {"0", 1}, {"3", 3}, {"-5", 1}};
        for (auto [text, page] : typed) {
            p.NumEdit1->selectAll();
            QTest::keyClicks(p.NumEdit1, text);
            key(p, Qt::Key_Return);
            EXPECT_EQ(p.ppViewer1->absolutePageNo(), page) << text;
            EXPECT_EQ(p.NumEdit1->Value(), page) << text;
        }
        // A pasted number too large for any page number is the last page.
        p.NumEdit1->setText("99999999999999999999");
        key(p, Qt::Key_Return);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        // The buttons move the field with the page.
        p.SpeedButton4->click();
        EXPECT_EQ(p.NumEdit1->text(), "2");
        p.SpeedButton6->click();
        EXPECT_EQ(p.NumEdit1->text(), "3");
    });
}

TEST_F(Preview, NormalSizeAndHundredPercentAreTheSameZoom) {
    run(pages.report, [&](TF_Preview& p) {
        const double pageWidth = p.ppViewer1->scale();
        // Ctrl+Z focuses the zoom list; each item chosen returns the focus to the page field.
        const auto choose = [&](const QString& item) {
            p.AdrockComboBox1->setCurrentIndex(0);
            QTest::keyClick(p.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(p.AdrockComboBox1->hasFocus());
            while (p.AdrockComboBox1->currentText() != item)
                QTest::keyClick(p.AdrockComboBox1, Qt::Key_Down);
            EXPECT_TRUE(p.NumEdit1->hasFocus());
            return p.ppViewer1->scale();
        };
        const double normal = choose("Tamanho Normal");
        const double hundred = choose("100%");
        EXPECT_DOUBLE_EQ(normal, 1.0);
        EXPECT_DOUBLE_EQ(hundred, normal);
        EXPECT_EQ(p.ppViewer1->zoomPercentage(), 100);
        EXPECT_NE(pageWidth, normal);
        EXPECT_LT(choose("50%"), normal);
        QTest::keyClick(p.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(p.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);  // Irparapgina1
        EXPECT_TRUE(p.NumEdit1->hasFocus());
    });
}

TEST_F(Preview, PrintsToAFileThroughTheScriptedPrintDialog) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("preview.pdf");
    scripted.onPrint = [&](ui::PrintChoice& choice) {
        choice.output = ui::PrintChoice::Output::PdfFile;
        choice.fileName = pdf;
        return true;
    };
    int shownPages = 0;
    run(pages.report, [&](TF_Preview& p) {
        shownPages = p.ppViewer1->pageCount();
        QTest::keyClick(p.NumEdit1, Qt::Key_P, Qt::ControlModifier);  // Imprime1
    });
    ASSERT_EQ(scripted.printChoices.size(), 1u);
    EXPECT_EQ(scripted.printChoices[0].pageCount, 3);
    EXPECT_TRUE(scripted.printChoices[0].pdfFileName.endsWith("/Report.pdf"));
    ASSERT_EQ(rt::pdfPageCount(pdf), shownPages);
    for (int page = 1; page <= shownPages; ++page) {
        const QString text = rt::pdfPageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Row %1").arg(page))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Página %1 de 3").arg(page)))
            << text.toStdString();
    }
}

TEST_F(Preview, EscDuringGenerationCancelsItAndCloses) {
    ThreePages many(40);
    TF_Preview* shown = nullptr;
    int pagesAtEsc = 0;
    many.report.pageFooter.beforePrint = [&](report::Band&) {
        if (shown && !pagesAtEsc && shown->ppViewer1->pageCount() >= 2) {
            pagesAtEsc = shown->ppViewer1->pageCount();
            QTest::keyClick(shown->NumEdit1, Qt::Key_Escape);  // Sair1
        }
    };
    scripted.onModal = [&](ui::Form& form) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }));  // Esc closed it
        return int(ui::ModalResult::Cancel);
    };
    TF_Preview preview;
    shown = &preview;
    preview.Execute(&many.report);
    ASSERT_GT(pagesAtEsc, 0);
    EXPECT_LE(preview.ppViewer1->pageCount(), pagesAtEsc + 1);  // the page being made ends
    EXPECT_FALSE(preview.ppViewer1->document()->complete());
    EXPECT_FALSE(preview.ppViewer1->generating());
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(Preview, ReleaseDuringGenerationWaitsForItToUnwind) {
    ThreePages many(40);
    QPointer<TF_Preview> preview = new TF_Preview;
    bool aliveAfterRelease = false;
    many.report.pageFooter.beforePrint = [&](report::Band&) {
        if (preview && !aliveAfterRelease && preview->ppViewer1->pageCount() >= 2) {
            preview->release();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterRelease = !preview.isNull();
        }
    };
    scripted.onModal = [&](ui::Form& form) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        return int(ui::ModalResult::Cancel);
    };
    preview->Execute(&many.report);
    EXPECT_TRUE(aliveAfterRelease);
    ASSERT_TRUE(preview);
    EXPECT_LT(preview->ppViewer1->pageCount(), 40);  // the release cancelled the generation
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.isNull());
}

TEST_F(Preview, OpensASavedArchive) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("saved.raf");
    pages.report.settings.deviceType = QStringLiteral("ArchiveFile");
    pages.report.settings.archiveFileName = archive;
    report::printToFile(pages.report);
    scripted.onModal = [&](ui::Form& form) {
        auto& p = static_cast<TF_Preview&>(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        key(p, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.NumEdit1->text(), "3");
        return int(ui::ModalResult::Cancel);
    };
    TF_Preview preview;
    preview.ExecuteArchive(archive);
    EXPECT_EQ(scripted.modalShowings.size(), 1u);
    TF_Preview broken;
    EXPECT_THROW(broken.ExecuteArchive(dir.filePath("missing.raf")), report::Error);
}

// With the library started: the preview operation of the printable form, and the engine's
// print dialog answered by the seam.
class PreviewInLibrary : public plugin_test::LoadedLibrary {};

TEST_F(PreviewInLibrary, PreviewReleasesItsWindowAlsoWhenItFails) {
    ThreePages shown;
    TF_Print_Form5 form;
    QPointer<TF_Preview> seen;
    script.onModal = [&](ui::Form& window) {
        seen = qobject_cast<TF_Preview*>(&window);
        EXPECT_EQ(seen.data(), F_Preview.data());
        return int(ui::ModalResult::Cancel);
    };
    form.Preview(&form, &shown.report);
    ASSERT_FALSE(seen.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());

    script.onModal = [&](ui::Form& window) -> int {
        seen = qobject_cast<TF_Preview*>(&window);
        throw std::runtime_error("falha");
    };
    EXPECT_THROW(form.Preview(&form, &shown.report), std::runtime_error);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull());
}

TEST_F(PreviewInLibrary, PrinterOutputAsksTheSeam) {
    ThreePages printed;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("printed.pdf");
    script.onPrint = [&](ui::PrintChoice& choice) {
        choice.output = ui::PrintChoice::Output::PdfFile;
        choice.fileName = pdf;
        choice.fromPage = 2;
        choice.toPage = 3;
        return true;
    };
    printed.report.settings.deviceType = QStringLiteral("Printer");
    EXPECT_TRUE(report::print(printed.report));
    ASSERT_EQ(script.printChoices.size(), 1u);
    ASSERT_EQ(rt::pdfPageCount(pdf), 2);
    EXPECT_TRUE(rt::pdfPageText(pdf, 1).contains("Row 2"));
    script.onPrint = [](ui::PrintChoice&) { return false; };
    EXPECT_FALSE(report::print(printed.report));  // cancelled
}

}  // namespace
