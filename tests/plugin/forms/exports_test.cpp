// The printable window's outputs: spreadsheets read back from their XML, PDF files, and the
// spreadsheet opened on the desktop.
#include "host/exports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

#include "db/db.h"
#include "forms/C_Print_Form5.h"
#include "forms_test_support.h"
#include "plugin_fixture.h"
#include "report/error.h"
#include "report/layout.h"
#include "ui/application.h"
#include "ui/desktop_open.h"
#include "ui/event_binding.h"

namespace {

// Every cell of the first two sheets as "sheet!cell|type|number format|value", after the sheet
// names in order.
QStringList cellsOf(const QString& xlsx) {
    // The script reads the file without the code that wrote it. A cell of type "s" holds an index
    // into the shared strings, which is resolved to its text. A number format is found from the
    // cell's style index through cellXfs to numFmt; formats the file does not define itself, such
    // as the built-in ones, print as empty. Columns with a width of their own are listed before
    // the cells of their sheet, rounded to whole numbers.
    static const QString script = QStringLiteral(R"(
import sys, zipfile
import xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
sheets = ET.fromstring(z.read('xl/workbook.xml')).find(m + 'sheets')
print('sheets:' + ','.join(s.get('name') for s in sheets))
shared = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall(m + 'si'):
        shared.append(''.join(t.text or '' for t in si.iter(m + 't')))
styles = ET.fromstring(z.read('xl/styles.xml'))
formats = {n.get('numFmtId'): n.get('formatCode') for n in styles.iter(m + 'numFmt')}
xfs = [x.get('numFmtId') for x in styles.find(m + 'cellXfs')]
for i in range(1, len(sheets) + 1):
    sheet = ET.fromstring(z.read('xl/worksheets/sheet%d.xml' % i))
    for col in sheet.iter(m + 'col'):
        print('%d!col%s|%.0f' % (i, col.get('min'), float(col.get('width'))))
    for c in sheet.iter(m + 'c'):
        v = c.find(m + 'v')
        v = v.text if v is not None else ''
        t = c.get('t', 'n')
        if t == 's':
            v = shared[int(v)]
        print('%d!%s|%s|%s|%s' % (i, c.get('r'), t, formats.get(xfs[int(c.get('s', '0'))], ''), v))
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, xlsx});
    EXPECT_TRUE(python.waitForFinished(60000));
    // A missing or damaged file makes the script fail, and its error text then appears in the
    // test's output.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

const QString kExportFailed = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
    "OpenOffice.");

class FormsSpreadsheet : public plugin_test::LoadedLibrary {
protected:
    FormsSpreadsheet() {
        // Row 7 has a weight and row 8 has none, which gives the null case its own row.
        server.raw(
            "INSERT INTO VORKA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, "
            "ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE, PESO_MEDIO) VALUES "
            "(7, 1, 1, 10, 512.25), (8, 1, 2, 3, NULL)");
        DBSync(0, server.hostHandle(), 0);
        query.setDatabaseName("Data_Base");
    }
    // `where` is put into the statement as it stands: empty text selects both rows, "WHERE 1 = 0"
    // none while the columns remain. The ORDER BY fixes the row order that the cell lists rely on.
    void select(const QString& where) {
        query.setSql({"SELECT ID_ITEM_RECEBIMENTO_GADO AS CODIGO, PESO_MEDIO AS PESO,",
                      "TO_DATE('15/03/2024 10:30:00', 'DD/MM/YYYY HH24:MI:SS') AS DATA,",
                      "'Boi gordo' AS ESPECIE FROM VORKA_PEC.ITEM_RECEBIMENTO_GADO " + where,
                      "ORDER BY 1"});
        query.open();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    db::Query query;
    TF_Print_Form5 window;
};

TEST_F(FormsSpreadsheet, TypedCellsUnderTheHeaderOnTheFirstOfTwoSheets) {
    select("");
    script.messageAnswers = {ui::Button::Yes};
    window.exportar_excel2(query, path("fretes.xlsx"));
    EXPECT_TRUE(query.eof());
    // Dates are stored as days since 30/12/1899 with the time as a fraction: 15/03/2024 is day
    // 45366 and 10:30 is 10.5 / 24 = 0.4375. B3 is absent from the list because its weight is
    // null.
    EXPECT_EQ(cellsOf(path("fretes.xlsx")),
              (QStringList{
                  "sheets:Relatório,Sheet2",  // the second sheet stays empty
                  "1!A1|s||CODIGO", "1!B1|s||PESO", "1!C1|s||DATA", "1!D1|s||ESPECIE", "1!A2|n||7",
                  "1!B2|n||512.25", "1!C2|n|dd/mm/yyyy hh:mm:ss|45366.4375", "1!D2|s||Boi gordo",
                  // a null number leaves its cell empty instead of writing 0
                  "1!A3|n||8", "1!C3|n|dd/mm/yyyy hh:mm:ss|45366.4375", "1!D3|s||Boi gordo"}));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, ".:: Processo Concluído ::.");
    EXPECT_EQ(script.messages[0].text, "Exportação concluída! \nDeseja visualizar a planilha?");
    // The script records the file instead of starting a program.
    EXPECT_EQ(script.openedFiles, QStringList{path("fretes.xlsx")});
    // A file left readable by its owner alone would fail here.
    EXPECT_EQ(QFile::permissions(path("fretes.xlsx")) & QFile::ReadOther, QFile::ReadOther);
}

TEST_F(FormsSpreadsheet, AnEmptyDataSetGivesTheHeaderRowAndStillOffersToOpen) {
    // The query is open but has no rows; the header comes from its field names, so it is written
    // all the same.
    select("WHERE 1 = 0");
    script.messageAnswers = {ui::Button::No};
    window.exportar_excel2(query, path("vazio.xlsx"));
    EXPECT_EQ(cellsOf(path("vazio.xlsx")),
              (QStringList{"sheets:Relatório,Sheet2", "1!A1|s||CODIGO", "1!B1|s||PESO",
                           "1!C1|s||DATA", "1!D1|s||ESPECIE"}));
    EXPECT_EQ(script.messageTexts(),
              QStringList{"Exportação concluída! \nDeseja visualizar a planilha?"});
    EXPECT_TRUE(script.openedFiles.isEmpty());
}

TEST_F(FormsSpreadsheet, AFailedWriteShowsTheMessageAndLeavesNoFile) {
    select("");
    QDir(dir.path()).mkdir("uma pasta.xlsx");  // a folder where the file should go
    // Taken after the folder is made, so the comparison in the loop shows any partial or temporary
    // file a failed write leaves.
    const QStringList before = filesIn(dir.path());
    // Two ways to fail: the parent folder is missing, or the target name is already taken by a
    // folder.
    for (const QString& target : {path("nao/existe/fretes.xlsx"), path("uma pasta.xlsx")}) {
        SCOPED_TRACE(target.toStdString());
        script.messages.clear();
        window.exportar_excel2(query, target);
        EXPECT_EQ(script.messageTexts(), QStringList{kExportFailed});
        EXPECT_EQ(script.messages.at(0).type, ui::MessageType::Information);
        EXPECT_EQ(filesIn(dir.path()), before);
        EXPECT_TRUE(filesIn(path("uma pasta.xlsx")).isEmpty());
    }
}

TEST_F(FormsSpreadsheet, WithoutAProgramToOpenItTheWarningShows) {
    select("");
    script.messageAnswers = {ui::Button::Yes};
    // the desktop's opener with neither xdg-open nor localc to start
    QTemporaryDir emptyBin;
    // With PATH pointing at an empty folder no program can be found by name. That includes the
    // python3 of cellsOf, so this test must not read the spreadsheet back.
    testsupport::ScopedEnv noPrograms("PATH", QFile::encodeName(emptyBin.path()));
    // The real opener replaces the script's recording, so its failure is what leads to the second
    // message.
    script.onOpenFile = [](const QString& file) {
        return ui::openWithDesktopProgram(
            file, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {"localc"});
    };
    window.exportar_excel2(query, path("fretes.xlsx"));
    // First the question whether to open the file, answered with Yes, then the warning.
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[1].type, ui::MessageType::Warning);
    EXPECT_EQ(script.messages[1].title, ".:: Advertência ::.");
    EXPECT_EQ(script.messages[1].text,
              "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum "
              "destes softwares estão instalado!");
}

TEST_F(FormsSpreadsheet, TheOtherExportGuessesTypesFromTheTextAndWidensColumns) {
    // All three values are text in the database, so any number or date cell in the result comes
    // from how the text looks.
    query.setSql({"SELECT '12,5' AS VALOR, '15/03/2024' AS DIA,",
                  "'um texto bem mais comprido' AS NOME FROM DUAL"});
    query.open();
    window.exportar_excel(query, path("todas.xlsx"), 0);
    // The date has 10 characters and the name 26, so the widths are 20 and 36 before padding.
    // "12,5" becomes the number 12.5, and the date, having no time, gets the format without hours.
    EXPECT_EQ(
        cellsOf(path("todas.xlsx")),
        (QStringList{"sheets:Sheet1", "1!col2|21", "1!col3|37",  // value length + 10 (+ padding)
                     "1!A1|s||VALOR", "1!B1|s||DIA", "1!C1|s||NOME", "1!A2|n||12.5",
                     "1!B2|n|dd/mm/yyyy|45366", "1!C2|s||um texto bem mais comprido"}));
    EXPECT_EQ(script.messageTexts(), QStringList{"Relatório exportado com sucesso"});

    script.messageAnswers = {ui::Button::Yes};  // overwrite
    // The last argument limits the columns: 0 above wrote all three, 2 writes the first two. The
    // third column and its width are gone afterwards, so the file was replaced, not updated.
    window.exportar_excel(query, path("todas.xlsx"), 2);
    EXPECT_EQ(cellsOf(path("todas.xlsx")),
              (QStringList{"sheets:Sheet1", "1!col2|21", "1!A1|s||VALOR", "1!B1|s||DIA",
                           "1!A2|n||12.5", "1!B2|n|dd/mm/yyyy|45366"}));
    // One pair for each export; the question about overwriting adds no change of its own.
    EXPECT_EQ(script.cursorChanges, (std::vector<bool>{true, false, true, false}));
}

class FormsPdf : public ::testing::Test {
protected:
    // The body of the constructor runs after all members are built, so `dir` and `existing` can be
    // used although they are declared further down.
    FormsPdf() { existing.write(QDir(dir.path()).filePath("existente.pdf")); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Runs an export as a click handler: errors reach the user through the application.
    void exportAsHandler(const QString& target) {
        ui::guarded(&window, [&] { window.exportar_pdf(sample.report, target); });
    }

    struct Existing {
        // Kept as a member so the tests can compare the file with exactly what was written to it.
        QByteArray bytes = "%PDF-1.4 um arquivo anterior\n";
        void write(const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // A file that is gone or cannot be read gives an empty array, which differs from `bytes`,
        // so its loss fails the comparison.
        QByteArray read(const QString& path) const {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    } existing;

    QTemporaryDir dir;
    ui::Application app;
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope{script};
    TF_Print_Form5 window;
    TitleReport sample;
};

TEST_F(FormsPdf, WritesTheReportAndSaysSo) {
    exportAsHandler(path("fretes.pdf"));
    EXPECT_EQ(script.messageTexts(), QStringList{"Relatório exportado com sucesso"});
    QProcess text;
    // The "-" makes pdftotext write the text to its standard output, where the title of the report
    // is looked for.
    text.start("pdftotext", {path("fretes.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("Fretes sobre Compras"));
    // The export changes the settings of the caller's report, and the device type is still set
    // afterwards.
    EXPECT_EQ(sample.report.settings.deviceType, "PDFFile");
}

TEST_F(FormsPdf, NoToOverwriteLeavesTheFileAndShowsNothingElse) {
    script.messageAnswers = {ui::Button::No};
    exportAsHandler(path("existente.pdf"));
    // A single message means that the question was the only one: after No there is neither a
    // success nor an error text.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MessageType::Warning);
    EXPECT_EQ(script.messages[0].text,
              "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
    EXPECT_EQ(existing.read(path("existente.pdf")), existing.bytes);
}

TEST_F(FormsPdf, FailuresReachTheUserInPortugueseAndKeepTheExistingFile) {
    exportAsHandler(path("sem/pasta/fretes.pdf"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text,
              QString("Não foi possível gravar o arquivo \"%1\": a pasta \"%2\" não existe.")
                  .arg(path("sem/pasta/fretes.pdf"), path("sem/pasta")));
    // The missing folder is reported, not created.
    EXPECT_FALSE(QDir(path("sem")).exists());

    script.messages.clear();
    script.messageAnswers = {ui::Button::Yes};  // overwrite, then the report fails
    // The error comes after the user agreed to overwrite, the moment at which the old file could
    // be lost. The new report must therefore not touch the target before it is complete.
    sample.report.beforePrint = [](report::Report&) {
        throw report::Error("Falha ao gerar o relatório");
    };
    exportAsHandler(path("existente.pdf"));
    // The question about overwriting comes before it in the list, so only the last message is
    // compared.
    EXPECT_EQ(script.messageTexts().last(), "Falha ao gerar o relatório");
    EXPECT_EQ(existing.read(path("existente.pdf")), existing.bytes);
    // Nothing of the unfinished report stays beside the old file.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"existente.pdf"});
}

}  // namespace
