// The accounting-inconsistency window over the inconsistencies the server records from its
// accounting log: the grid with its count and shortened descriptions, the company and period
// lines, and the printed report read back from a PDF.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include "artefacts.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "host/exports.h"
#include "plugin_fixture.h"
#include "report/generator.h"
#include "report/print.h"
#include "scoped_env.h"
#include "text/format.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/toolbar.h"

namespace {

// 120 distinct words of five characters with their blanks: 600 characters.
QString longDescription() {
    // The words differ from one another so that a test can look up each of them in printed text
    // and tell the first from the last.
    QStringList words;
    // Padding to three digits gives w001 to w120, all four characters long. Unpadded, a search for
    // w1 would also be met by w10 or w100, and a lost word could go unnoticed.
    for (int i = 1; i <= 120; ++i) words << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    // The join puts 119 blanks between 120 words of four characters, 599 in all; the trailing
    // blank brings it to 600.
    return words.join(u' ') + u' ';
}

// The tests keep one order: log failures, call record(), then create() the window, whose grid is
// read straight away without a refresh. Whoever creates a window also releases it at the end of
// the test.
class InconsistencyWindow : public plugin_test::LoadedLibrary {
protected:
    InconsistencyWindow() {
        // The table is emptied first, so company 3 is the one company with a name here.
        server.raw("DELETE FROM VORKA_FIS.EMPRESA");
        server.raw(
            "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
            "(3, 'Frigorífico Boi Bom ltda')");
        DBSync(0, server.hostHandle(), 0);
    }

    // The separators of a Brazilian desktop.
    testsupport::ScopedDefaultLocale brazil{QLocale(QLocale::Portuguese, QLocale::Brazil)};

    // Logs `count` accounting failures for the session's user, all of one day and kind.
    void logFailures(int count) {
        // n counts from 1 up to `count`, and i serves both as the key and in the document number,
        // such as 'NF 7'. The first SELECT yields its row before the limit is tested, so a count
        // of 0 would still log one failure.
        server.raw(
            QStringLiteral(
                "INSERT INTO VORKA_FIS.LOG_CONTABILIZACAO (USUARIO, CODIGO_EMPRESA, DATA, "
                "CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "SELECT '%2', 1, '2025-12-01 00:00:00', i, 'Nota Fiscal', 'NF ' || i, "
                "'Conta não informada' FROM n")
                .arg(count)
                .arg(plugin_test::kUser));
    }
    // One failure at midnight of `day`. The document is derived from the key, so key 2 is logged
    // as "DOC 2"; unlike logFailures(), the values are bound, so a description may hold any
    // characters.
    void logFailure(int key, const QDate& day, const QString& kind, const QString& description) {
        server.adminExec(
            "INSERT INTO VORKA_FIS.LOG_CONTABILIZACAO (USUARIO, CODIGO_EMPRESA, DATA, CHAVE, "
            "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (:u, 1, :d, :k, :e, :doc, :t)",
            {{"u", plugin_test::kUser},
             {"d", day.startOfDay()},
             {"k", key},
             {"e", kind},
             {"doc", QStringLiteral("DOC %1").arg(key)},
             {"t", description}});
    }
    void record() {
        server.hostExec("BEGIN VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    }

    TF_ProcessarContabilizacaoInconsistencia* create() {
        return ui::Application::instance()->create<TF_ProcessarContabilizacaoInconsistencia>();
    }
};

TEST_F(InconsistencyWindow, FooterCountsEveryRowWithThousandsSeparators) {
    // A count above 999 is needed for the separator to appear; under the Brazilian locale set by
    // the fixture it is a point.
    logFailures(1234);
    record();
    // QPointer turns null by itself once the window is destroyed, which the last check relies on;
    // a plain pointer would be left dangling.
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window = create();
    EXPECT_EQ(window->caption(), "Inconsistências Contábeis");
    EXPECT_EQ(window->size(), QSize(885, 560));
    EXPECT_EQ(window->cxGrid1->rowCount(), 1234);
    EXPECT_EQ(window->cxGrid1->footerText(0), "Total:1.234");
    const QStringList titles{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    ASSERT_EQ(window->cxGrid1->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(window->cxGrid1->column(c).title, titles[c]);
        EXPECT_EQ(window->cxGrid1->column(c).titleAlignment, Qt::AlignCenter);
    }
    window->release();
    // With a null receiver this carries out the pending deferred deletes of all objects at once,
    // instead of waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(InconsistencyWindow, RowsOfOneDaySortByKindAndTheGridShortensTheDescription) {
    const QString description = longDescription();
    // The text has to be longer than the 250 characters the grid keeps, or the comparison below
    // would prove no shortening.
    ASSERT_EQ(description.size(), 600);
    // The keys are logged as 1, 2, 3 and expected as 3, 2, 1, so a grid that kept the logging
    // order would fail.
    logFailure(1, QDate(2025, 12, 2), "Nota Fiscal", "Conta não informada");
    logFailure(2, QDate(2025, 12, 2), "Conta Corrente", description);
    logFailure(3, QDate(2025, 12, 1), "Nota Fiscal", "Histórico inexistente");
    record();
    TF_ProcessarContabilizacaoInconsistencia* window = create();
    ui::DataGrid& grid = *window->cxGrid1;
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cellText(0, 2), "3");  // the earlier day first
    EXPECT_EQ(grid.cellText(1, 2), "2");  // then "Conta Corrente" before "Nota Fiscal"
    EXPECT_EQ(grid.cellText(2, 2), "1");
    // The first 250 characters are w001 to w050, each with its blank, so the cell must also keep
    // the blank at the end.
    EXPECT_EQ(grid.cellText(1, 5), description.left(250));
    EXPECT_EQ(grid.footerText(0), "Total:3");
    window->release();
}

TEST_F(InconsistencyWindow, CompanyAndPeriodLines) {
    const QString today = text::dateToStr(QDate::currentDate());
    struct Case {
        int company;
        const char* line;
    };
    // Upper-casing leaves the accented í as it is, hence the mixed "FRIGORíFICO". Company 0 stands
    // for no single company and gives "<Todas>".
    for (const Case c : {Case{3, "FRIGORíFICO BOI BOM LTDA"}, Case{0, "<Todas>"}}) {
        SCOPED_TRACE(c.company);
        // The session's company is set before the window is created, because its company line is
        // checked right after creation.
        server.hostExec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:e); END;", {{"e", c.company}});
        TF_ProcessarContabilizacaoInconsistencia* window = create();
        EXPECT_EQ(window->sEmpresaContabil, QString::fromUtf8(c.line));
        EXPECT_EQ(window->sPeriodoContabil, today + " a " + today);
        // Before printing the report lines show "-"; the before-print handler fills them.
        EXPECT_EQ(window->pplbEmpresa->caption, "-");
        // Calling the handler directly fills the labels without a print run.
        window->RelatorioBeforePrint(window);
        EXPECT_EQ(window->pplbEmpresa->caption, QString::fromUtf8(c.line));
        EXPECT_EQ(window->pplbPeriodo->caption, today + " a " + today);
        window->release();
    }
}

TEST_F(InconsistencyWindow, PrintsTheWholeDescriptionWrappedToThePrinter) {
    const QString description = longDescription();
    // The long description gets the earlier day so that it prints first; only then can the second
    // row show that it starts below the wrapped text.
    logFailure(1, QDate(2025, 12, 1), "Conta Corrente", description);
    logFailure(2, QDate(2025, 12, 2), "Nota Fiscal", "Depois da longa");
    record();
    // Kept in the build tree to be looked at.
    const QString dir = testsupport::artefactDir(QStringLiteral("errors"));
    const QString pdf = dir + "/Relatorio_inconsistencias.pdf";
    // A file left by an earlier run could otherwise be read back as if this run had printed it.
    QFile::remove(pdf);
    int dialogs = 0;
    // The user sends the printout to a PDF file in the print dialog.
    script.onPrint = [&](ui::PrintChoice& choice) {
        ++dialogs;
        choice.output = ui::PrintChoice::Output::PdfFile;
        choice.fileName = pdf;
        return true;
    };
    TF_ProcessarContabilizacaoInconsistencia* window = create();
    window->B_Imprime->click();
    EXPECT_EQ(dialogs, 1);
    // Choosing a PDF file in the dialog does not alter the report's own device setting.
    EXPECT_EQ(window->Relatorio.settings.deviceType, "Printer");

    QProcess reader;
    // The final "-" sends the text to standard output, and -raw keeps it in the order of the page
    // content. If the program cannot be started, waitForFinished() returns false and the test
    // stops there.
    reader.start("pdftotext", {"-raw", pdf, "-"});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString printed = QString::fromUtf8(reader.readAllStandardOutput());
    const QStringList lines = printed.split(u'\n');
    // Words are looked up singly because the line breaks of the wrapping split the description, so
    // it would not be found as a whole.
    for (const QString& word : description.split(u' ', Qt::SkipEmptyParts))
        EXPECT_TRUE(printed.contains(word)) << word.toStdString();
    // Wrapped over several lines, and the next row prints below the last of them.
    EXPECT_GT(lines.indexOf(QRegularExpression(".*w120.*")),
              lines.indexOf(QRegularExpression(".*w001.*")));
    // indexOf() matches an expression against the entire line, hence the ".*" on both sides. It
    // gives -1 for a missing text, so a second row that was not printed fails too.
    EXPECT_GT(lines.indexOf(QRegularExpression(".*Depois da longa.*")),
              lines.indexOf(QRegularExpression(".*w120.*")));
    for (const char* text : {"Relação Inconsistências Contabilização", "FRIGORíFICO BOI BOM LTDA",
                             "Vorka - Sistemas Corporativos - RB", "Emissão:", "Pag.:"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text;
    window->release();
}

// A4 portrait of 210.079 × 296.863 mm, margins 6.35 mm but 19.05 mm at the bottom, and the
// title, the company line and a column heading where and in the font the layout has them.
TEST_F(InconsistencyWindow, ThePrintedPageIsA4PortraitWithItsPlacesAndFonts) {
    logFailure(1, QDate(2025, 12, 1), "Conta Corrente", "Conta não informada");
    record();
    TF_ProcessarContabilizacaoInconsistencia* window = create();
    const report::ReportSettings& settings = window->Relatorio.settings;
    EXPECT_EQ(settings.orientation, report::Orientation::Portrait);
    EXPECT_DOUBLE_EQ(settings.paperWidth, 210.079);
    EXPECT_DOUBLE_EQ(settings.paperHeight, 296.863);
    EXPECT_DOUBLE_EQ(settings.margins.top, 6.35);
    EXPECT_DOUBLE_EQ(settings.margins.left, 6.35);
    EXPECT_DOUBLE_EQ(settings.margins.right, 6.35);
    EXPECT_DOUBLE_EQ(settings.margins.bottom, 19.05);
    // Generating the document without printing gives access to the exact boxes and fonts of its
    // items.
    const auto document = report::generate(window->Relatorio);
    ASSERT_GE(document->pageCount(), 1);
    struct Expected {
        const char* text;
        double left, top;  // in the band, mm
        double points;
        bool bold, italic;
    };
    const Expected expected[] = {
        {"Empresa:", 0.794, 20.638, 9, false, true},
        {"Período:", 2.117, 25.4, 9, false, true},
        {"Descrição", 107.95, 33.338, 8, false, false},
        {"Documento", 86.519, 33.338, 8, false, false},
    };
    const report::Page page = document->page(0);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        // Points into the local copy `page`, which outlives the loop. The search runs to the end,
        // so the last item with exactly this text is taken.
        const report::TextItem* found = nullptr;
        for (const auto& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item);
                t && t->text == QString::fromUtf8(e.text))
                found = t;
        ASSERT_TRUE(found);
        // Band positions become page positions by adding the 6.35 mm margin: "Empresa:" is
        // expected at 0.794 + 6.35 = 7.144 mm from the left and 20.638 + 6.35 = 26.988 mm from the
        // top.
        EXPECT_NEAR(found->box.left(), 6.35 + e.left, 0.01);
        EXPECT_NEAR(found->box.top(), 6.35 + e.top, 0.01);
        const report::FontSpec& font = document->fonts().at(found->font);
        EXPECT_EQ(font.family, "Arial");
        EXPECT_DOUBLE_EQ(font.pointSize, e.points);
        EXPECT_EQ(font.bold, e.bold);
        EXPECT_EQ(font.italic, e.italic);
    }
    // The right-aligned 14 pt bold title ends at 99.748 + 97.102 mm.
    for (const auto& item : page.items)
        if (const auto* t = std::get_if<report::TextItem>(&item);
            t && t->text.startsWith(QStringLiteral("Relação Inconsistências"))) {
            // The sum is 203.2 mm. With right alignment this edge is the fixed one, whatever the
            // width of the text.
            EXPECT_NEAR(t->box.right(), 6.35 + 99.748 + 97.102, 0.01);
            EXPECT_NEAR(t->box.top(), 6.35 + 11.377, 0.01);
            EXPECT_EQ(t->align, report::HAlign::Right);
            EXPECT_DOUBLE_EQ(document->fonts().at(t->font).pointSize, 14);
            EXPECT_TRUE(document->fonts().at(t->font).bold);
        }
    EXPECT_DOUBLE_EQ(document->pageWidth(), 210.079);
    EXPECT_DOUBLE_EQ(document->pageHeight(), 296.863);
    window->release();
}

// A picture to look at; no check beyond the writing.
TEST_F(InconsistencyWindow, PictureForReview) {
    logFailure(1, QDate(2025, 12, 1), "Conta Corrente", longDescription());
    logFailure(2, QDate(2025, 12, 2), "Nota Fiscal", "Conta não informada");
    record();
    TF_ProcessarContabilizacaoInconsistencia* window = create();
    window->show();
    const QString dir = testsupport::artefactDir(QStringLiteral("errors"));
    // save() picks the format from the .png suffix and returns false when the file cannot be
    // written.
    EXPECT_TRUE(window->grab().save(dir + "/F_ProcessarContabilizacaoInconsistencia.png"));
    window->release();
}

}  // namespace
