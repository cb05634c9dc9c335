// The export dialog opened by the printable window: its layout, browsing for the path, saving
// as a spreadsheet or a PDF file, and what happens on an empty path or a failed export.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "db/db.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_RelatorioExportar.h"
#include "forms_test_support.h"
#include "host/exports.h"
#include "plugin_fixture.h"
#include "report/layout.h"
#include "ui/application.h"
#include "ui/scripted_interaction.h"

namespace {

const QString kNoPath =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");

// Hidden entries and folders are listed too, so a leftover temporary file would also show up in
// the comparisons.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Five bytes are enough for the "%PDF-" signature. A file that cannot be opened gives an empty
// array, so a missing file fails the comparison.
QByteArray head(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray();
}

// Opens the dialog through the printable window and runs `act` on it while it shows; the
// dialog is gone (released with its printable window) once this returns.
class FormsExportDialog : public ::testing::Test {
protected:
    // The handler runs inside exportar_relatorio, in place of the modal loop, so `act` sees the
    // dialog exactly while it is showing. The checks after the call then cover its release.
    void open(const std::function<void(TF_RelatorioExportar&)>& act, db::Query* query = nullptr) {
        QPointer<TF_Print_Form5> hidden;
        script.onModal = [&](ui::Form& form) {
            // The cast to a reference throws if some other form is shown, so `act` never runs on
            // the wrong window.
            auto& dialog = dynamic_cast<TF_RelatorioExportar&>(form);
            // A QPointer turns null when its object is destroyed, which is how the end of this
            // function can tell that the printable window is really gone.
            hidden = dialog.printForm();
            EXPECT_EQ(F_RelatorioExportar, &dialog);
            EXPECT_EQ(F_Print_Form5, hidden);
            EXPECT_FALSE(hidden.isNull() || hidden->isVisible());
            act(dialog);
            return int(ui::ModalResult::Cancel);
        };
        opener.exportar_relatorio(query, &sample.report, 7);
        // Objects released with deleteLater() die only when their DeferredDelete event is
        // delivered. No event loop runs here, so the events are sent by hand.
        for (int pass = 0; pass < 2; ++pass)  // the dialog, then the window it releases
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(F_RelatorioExportar.isNull());
        EXPECT_TRUE(hidden.isNull());
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Format 0 is Excel and 1 is PDF, the order of the combo's entries. The inherited B_Localiza
    // is the Salvar button of this dialog.
    void save(TF_RelatorioExportar& dialog, int format, const QString& target) {
        dialog.cxComboFormaExportar->setCurrentIndex(format);
        dialog.caminho->setText(target);
        dialog.B_Localiza->click();
    }

    QTemporaryDir dir;
    ui::Application app;
    ui::ScriptedInteraction script;
    // Must come after `script`, which it refers to: members are destroyed in reverse order, so the
    // scope ends before its script does.
    ui::ScopedInteraction scope{script};
    TF_Print_Form5 opener;
    TitleReport sample;
};

TEST_F(FormsExportDialog, LayoutAndEachOpeningStartsOnExcel) {
    open([&](TF_RelatorioExportar& dialog) {
        EXPECT_EQ(dialog.caption(), "Exportar");
        EXPECT_EQ(dialog.size(), QSize(489, 168));
        EXPECT_EQ(dialog.B_Localiza->caption(), "&Salvar");
        EXPECT_EQ(dialog.B_Localiza->hint(), "Salvar");
        // Buttons inherited from the consult window that have no use in this dialog are hidden,
        // not removed.
        for (const ui::SpeedButton* hidden : {dialog.b_detalhe, dialog.b_imprime, dialog.b_grafico})
            EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
        EXPECT_TRUE(dialog.B_Sair->isVisible());
        EXPECT_EQ(dialog.cxComboFormaExportar->count(), 2);
        EXPECT_EQ(dialog.cxComboFormaExportar->itemText(0), "Excel");
        EXPECT_EQ(dialog.cxComboFormaExportar->itemText(1), "PDF");
        EXPECT_EQ(dialog.caminho->width(), 331);
        EXPECT_EQ(dialog.caminho->y(), dialog.b_arquivo->y() + 1);  // the button beside the box
        EXPECT_EQ(dialog.Q_Registro, nullptr);
        EXPECT_EQ(dialog.ppRelatorio, &sample.report);
        EXPECT_EQ(dialog.NumeroTotalColunas, 7);
        EXPECT_EQ(dialog.cxComboFormaExportar->currentText(), "Excel");
        dialog.cxComboFormaExportar->setCurrentIndex(1);
        dialog.hide();  // shown again: back on Excel
        dialog.show();
        EXPECT_EQ(dialog.cxComboFormaExportar->currentText(), "Excel");
        // Leaves the dialog on PDF on purpose, so that the second opening below shows that the
        // choice is not carried over.
        dialog.cxComboFormaExportar->setCurrentIndex(1);
    });
    open([](TF_RelatorioExportar& dialog) {
        EXPECT_EQ(dialog.cxComboFormaExportar->currentText(), "Excel");
    });
    // Two openings give two entries; the hide and show inside the first one is not a modal
    // showing.
    ASSERT_EQ(script.modalShowings.size(), 2u);
    EXPECT_EQ(script.modalShowings[0].className, "TF_RelatorioExportar");
}

TEST_F(FormsExportDialog, AnEmptyPathIsReportedWithTheFocusInThePathBox) {
    open([&](TF_RelatorioExportar& dialog) {
        dialog.activateWindow();
        // An ASSERT inside a lambda leaves only the lambda. open() still closes the dialog and
        // checks its release.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The focus starts outside the path box, so finding it there after the first save proves
        // that the save moved it.
        dialog.cxComboFormaExportar->setFocus();
        for (int format : {0, 1}) {
            script.messages.clear();
            save(dialog, format, "");
            ASSERT_EQ(script.messages.size(), 1u);
            EXPECT_EQ(script.messages[0].text, kNoPath);
            EXPECT_EQ(script.messages[0].type, ui::MessageType::Information);
            EXPECT_EQ(script.messages[0].buttons, unsigned(ui::Button::Ok));
            EXPECT_TRUE(dialog.caminho->hasFocus());
        }
    });
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(FormsExportDialog, PdfIsWrittenToThePathWithPdfAppended) {
    // The suffix is added whatever the typed name ends in, so "b.pdf" becomes "b.pdf.pdf". The
    // three written names differ, so no save runs into a file of an earlier one.
    const struct {
        QString typed;
        QString written;
    } cases[] = {{"relatorio", "relatorio.pdf"}, {"a.xlsx", "a.xlsx.pdf"}, {"b.pdf", "b.pdf.pdf"}};
    open([&](TF_RelatorioExportar& dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            script.messages.clear();
            save(dialog, 1, path(c.typed));
            EXPECT_EQ(script.messageTexts(), QStringList{"Relatório exportado com sucesso"});
            EXPECT_EQ(head(path(c.written)), "%PDF-");
            EXPECT_TRUE(dialog.isVisible());  // a save leaves the dialog open
        }
    });
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"a.xlsx.pdf", "b.pdf.pdf", "relatorio.pdf"}));
}

TEST_F(FormsExportDialog, BrowsingFillsThePathWhateverTheFormat) {
    // The answers are used up in order, one for each click on the browse button; the empty string
    // stands for a cancelled choice.
    script.saveAnswers = {path("fretes.xlsx"), QString()};  // chosen, then cancelled
    open([&](TF_RelatorioExportar& dialog) {
        dialog.cxComboFormaExportar->setCurrentIndex(1);
        dialog.b_arquivo->click();
        EXPECT_EQ(dialog.caminho->text(), path("fretes.xlsx"));
        dialog.b_arquivo->click();
        // A cancelled choice keeps the path that was there instead of clearing it.
        EXPECT_EQ(dialog.caminho->text(), path("fretes.xlsx"));
    });
    ASSERT_EQ(script.saveRequests.size(), 2u);
    // The suggested suffix is xlsx even though PDF is the selected format.
    EXPECT_EQ(script.saveRequests[0].defaultSuffix, "xlsx");
    EXPECT_EQ(script.saveRequests[0].filter, "");
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST_F(FormsExportDialog, AFailedExportLeavesTheDialogOpenForAnotherTry) {
    open([&](TF_RelatorioExportar& dialog) {
        // The folder "sem/pasta" does not exist, so the PDF cannot be written.
        save(dialog, 1, path("sem/pasta/fretes"));
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_TRUE(script.messages[0].text.startsWith("Não foi possível gravar o arquivo"));
        EXPECT_TRUE(dialog.isVisible());

        // no query given: a spreadsheet export is refused instead of crashing
        script.messages.clear();
        // open() was called without a query, so the dialog has no rows to export. The report alone
        // is enough for the PDF saved afterwards.
        save(dialog, 0, path("fretes.xlsx"));
        EXPECT_EQ(script.messageTexts(),
                  QStringList{"Não há registros para exportar para a planilha."});
        EXPECT_TRUE(dialog.isVisible());

        script.messages.clear();
        save(dialog, 1, path("fretes"));
        EXPECT_EQ(script.messageTexts(), QStringList{"Relatório exportado com sucesso"});
    });
    // Only the last save left something behind; the two failed ones created neither a file nor the
    // missing folder.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"fretes.pdf"});
}

// Uses the loaded library instead of the fixture above because a spreadsheet export needs a real
// query on a database.
class FormsExportDialogExcel : public plugin_test::LoadedLibrary {};

TEST_F(FormsExportDialogExcel, ExcelWritesTheQueryToThePathAsTyped) {
    DBSync(0, server.hostHandle(), 0);
    QTemporaryDir dir;
    db::Query query;
    query.setDatabaseName("Data_Base");
    query.setSql({"SELECT 1 AS CODIGO FROM DUAL"});
    query.open();
    const QString target = QDir(dir.path()).filePath("fretes.xlsx");
    script.messageAnswers = {ui::Button::No};  // do not open it
    script.onModal = [&](ui::Form& form) {
        auto& dialog = dynamic_cast<TF_RelatorioExportar&>(form);
        dialog.caminho->setText(target);
        dialog.B_Localiza->click();
        EXPECT_TRUE(dialog.isVisible());
        return int(ui::ModalResult::Cancel);
    };
    TF_Print_Form5 opener;
    // The report is null and the column count 0: the Excel format works from the query alone.
    opener.exportar_relatorio(&query, nullptr, 0);
    EXPECT_EQ(script.messageTexts(),
              QStringList{"Exportação concluída! \nDeseja visualizar a planilha?"});
    // Unlike the PDF format, nothing is appended to the typed name.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"fretes.xlsx"});
    // An xlsx file is a zip archive, and those start with "PK".
    EXPECT_EQ(head(target).left(2), "PK");
    // The export walks the caller's own query, not a copy, and leaves it after the last row.
    EXPECT_TRUE(query.eof());
}

}  // namespace
