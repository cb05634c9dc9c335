// A server failure injected at every statement of the user's paths: the hand-over, opening the
// report window, the preview and print runs, the carrier search, the error dialog's lookup and
// the accounting branch. The table below lists each statement a clean run of a path sends, in
// order, and what the user must see when that one statement fails; every row is one case.
// Whatever fails, the click guard and the hourglass are released, no window, data set or
// descriptor is left behind, the library's globals are as before, and the next run succeeds.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstdio>
#include <optional>
#include <ostream>

#include "artefacts.h"
#include "controls/NumEdit.h"
#include "data/DataModule_Library.h"
#include "db/fault_injection.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "host/exports.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "process_census.h"
#include "report/viewer.h"
#include "report_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/date_edit.h"
#include "ui/event_binding.h"
#include "ui/toolbar.h"

namespace {

const QString kInjected = QString::fromLatin1(db::faults::kDefaultMessage);

enum class Path { HandOver, Opening, Preview, Print, CarrierSearch, ErrorLookup, Accounting };

// What the user (or the host) gets when the statement fails.
enum class Outcome {
    ErrorDialog,  // the error dialog, holding the server's message as technical information
    DefaultBox,   // the framework's message box with the server's message
    Host,         // the entry raises the error to the host; nothing is shown
    Nothing,      // the path carries on as if the statement had found nothing
};

const char* name(Path path) {
    switch (path) {
        case Path::HandOver:
            return "HandOver";
        case Path::Opening:
            return "Opening";
        case Path::Preview:
            return "Preview";
        case Path::Print:
            return "Print";
        case Path::CarrierSearch:
            return "CarrierSearch";
        case Path::ErrorLookup:
            return "ErrorLookup";
        case Path::Accounting:
            return "Accounting";
    }
    return "?";
}

const char* name(Outcome outcome) {
    switch (outcome) {
        case Outcome::ErrorDialog:
            return "error dialog";
        case Outcome::DefaultBox:
            return "default box";
        case Outcome::Host:
            return "error to the host";
        case Outcome::Nothing:
            return "nothing, the run succeeds";
    }
    return "?";
}

struct Row {
    Path path;
    int n;               // 1-based statement of the path's clean run
    const char* starts;  // the statement's text begins so, blanks folded, case ignored
    Outcome expected;
};

// clang-format off
const Row kTable[] = {
    // DBSync raises every error to the host: rows, parameters and language stay as they were.
    {Path::HandOver, 1, "select * from vorka.vorka_session", Outcome::Host},
    {Path::HandOver, 2, "delete vorka.vorka_session", Outcome::Host},
    // Modal opening: the server clock's failure leaves the entry; a data set of the window's
    // show handler goes to the error dialog and the window is destroyed when closed.
    {Path::Opening, 1, "SELECT SYSDATE", Outcome::Host},
    {Path::Opening, 2, "SELECT /*PRG# 8290*/", Outcome::ErrorDialog},
    {Path::Opening, 3, "SELECT /*PRG# 8290*/", Outcome::ErrorDialog},
    {Path::Opening, 4, "SELECT /*PRG# 8290*/", Outcome::ErrorDialog},
    {Path::Opening, 5, "SELECT /*PRG# 8290*/", Outcome::ErrorDialog},
    {Path::Opening, 6, "SELECT /*PRG# 8290*/", Outcome::ErrorDialog},
    {Path::Opening, 7, "select VORKA.PKG_VORKA.Get_Empresa", Outcome::ErrorDialog},
    // Visualiza: the trips query, the logo, the entries at each carrier's footer (three
    // carriers), the fleet-type analysis. A missing logo only leaves its box empty; a failure
    // while the report is generated closes the preview before the error dialog shows.
    {Path::Preview, 1, "SELECT /*PRG# 8290*/ CODIGO_TRANSPORTADORA", Outcome::ErrorDialog},
    {Path::Preview, 2, "SELECT LOGOTIPO", Outcome::Nothing},
    {Path::Preview, 3, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Preview, 4, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Preview, 5, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Preview, 6, "SELECT /*PRG# 8290*/ TIPO_FROTA", Outcome::ErrorDialog},
    // Imprime to a PDF file: the same statements. A failure while printing reaches the error
    // dialog too, and no file is left.
    {Path::Print, 1, "SELECT /*PRG# 8290*/ CODIGO_TRANSPORTADORA", Outcome::ErrorDialog},
    {Path::Print, 2, "SELECT LOGOTIPO", Outcome::Nothing},
    {Path::Print, 3, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Print, 4, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Print, 5, "select /*PRG# 8290*/ c.data", Outcome::ErrorDialog},
    {Path::Print, 6, "SELECT /*PRG# 8290*/ TIPO_FROTA", Outcome::ErrorDialog},
    // F3: the word-search dialog's list, the typed search, the chosen carrier's name.
    {Path::CarrierSearch, 1, "SELECT * FROM ( SELECT 0", Outcome::ErrorDialog},
    {Path::CarrierSearch, 2, "SELECT * FROM ( SELECT 0", Outcome::ErrorDialog},
    {Path::CarrierSearch, 3, "SELECT NOME FROM VORKA_VEN.ENTIDADE", Outcome::ErrorDialog},
    // The dialog's own lookup fails: its error goes to the default box, no second dialog.
    {Path::ErrorLookup, 1, "select vorka.pkg_erro.mensagem_erro", Outcome::DefaultBox},
    // An accounting error: recording, the inconsistency window (its count, query, company and
    // period lines), the clean-up. Each failure leaves the handler for the default box; from
    // the second on, the clean-up has run first.
    {Path::Accounting, 1, "BEGIN VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava", Outcome::DefaultBox},
    {Path::Accounting, 2, "select count(*) from vorka_fis.inconsistencia", Outcome::DefaultBox},
    {Path::Accounting, 3, "select i.*", Outcome::DefaultBox},
    {Path::Accounting, 4, "select VORKA.PKG_VORKA.Get_Empresa", Outcome::DefaultBox},
    {Path::Accounting, 5, "select RAZAO_SOCIAL NOME", Outcome::DefaultBox},
    {Path::Accounting, 6, "SELECT SYSDATE", Outcome::DefaultBox},
    {Path::Accounting, 7, "SELECT SYSDATE", Outcome::DefaultBox},
    {Path::Accounting, 8, "BEGIN VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera", Outcome::DefaultBox},
};
// clang-format on

void PrintTo(const Row& row, std::ostream* os) {
    *os << name(row.path) << ' ' << row.n;
}

QString folded(const QString& text) {
    return text.simplified();
}

class FaultTable : public report_test::FreightReport {
protected:
    FaultTable() {
        script.onModal = [this](ui::Form& form) { return answer(form); };
        // Every failure of the accounting branch has rows to show.
    }
    ~FaultTable() override {
        db::faults::reset();
        delete F_Rel_Frete_Compra.data();
    }

    // The scripted user: closes the error dialog with OK, looks at the preview and closes it,
    // types the carrier's word into the search, and cancels any other window.
    int answer(ui::Form& form) {
        if (auto* dialog = qobject_cast<TF_Erro*>(&form)) {
            errorDialogs << dialog->sMensagemTecnica;
            if (F_Preview && F_Preview->isVisible()) ++errorsOverPreview;
            dialog->SpeedButton1->click();
            return form.modalResult();
        }
        if (auto* preview = qobject_cast<TF_Preview*>(&form)) {
            previewPages = preview->ppViewer1->pageCount();
            return int(ui::ModalResult::Cancel);
        }
        if (auto* search = qobject_cast<TF_PesquisaGlobal5*>(&form)) {
            QTest::keyClicks(search->Word_Search, "Zeb");
            QTest::keyClick(search->Word_Search, Qt::Key_Return);
            return form.modalResult();
        }
        if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&form)) ++accountingWindows;
        return int(ui::ModalResult::Cancel);
    }

    TF_Rel_Frete_Compra& window() {
        if (!F_Rel_Frete_Compra) {
            Ex_F_Rel_Frete_Compra(0, 0);
            F_Rel_Frete_Compra->cxDateEdit1->setDate(QDate(2025, 3, 1));
            F_Rel_Frete_Compra->cxDateEdit2->setDate(QDate(2025, 3, 31));
            F_Rel_Frete_Compra->CheckBox1->setChecked(true);
        }
        return *F_Rel_Frete_Compra;
    }

    // Set-up of a run whose statements are not counted: a window to act in, rows to hand over.
    void prepare(Path path) {
        switch (path) {
            case Path::HandOver:
                // Each hand-over's own list: a failed one must keep the last one's.
                server.addHandOverRow(QStringLiteral("*BDE*LANGUAGE"), 2, 1);
                server.addHandOverRow(QStringLiteral("*BDE*RUN"), ++handOvers, 2);
                break;
            case Path::Preview:
            case Path::Print:
                window();
                break;
            case Path::CarrierSearch:
                window().NumEdit1->setValue(0);
                window().lbpessoa->setText(QStringLiteral("< Todas >"));
                window().NumEdit1->setFocus();
                break;
            case Path::Accounting:
                server.adminExec(
                    "insert into vorka_fis.log_contabilizacao (usuario, codigo_empresa, data, "
                    "chave, especie, documento, descricao_erro) values (:u, 1, sysdate, 1, "
                    "'Nota Fiscal', 'NF 1', 'Conta não informada')",
                    {{"u", plugin_test::kUser}});
                break;
            case Path::Opening:
            case Path::ErrorLookup:
                break;
        }
    }

    // The user's action; an error that leaves it is the host's.
    void act(Path path) {
        switch (path) {
            case Path::HandOver:
                DBSync(0, server.hostHandle(), 0);
                break;
            case Path::Opening:
                Ex_F_Rel_Frete_Compra(0, 1);
                break;
            case Path::Preview:
                QTest::mouseClick(window().B_Visualiza, Qt::LeftButton);
                break;
            case Path::Print:
                window().dados.Rpt_Relatorio.settings.showPrintDialog = true;
                script.onPrint = [this](ui::PrintChoice& choice) {
                    choice.output = ui::PrintChoice::Output::PdfFile;
                    choice.fileName = pdfPath();
                    return true;
                };
                QTest::mouseClick(window().B_Imprime, Qt::LeftButton);
                break;
            case Path::CarrierSearch:
                QTest::keyClick(window().NumEdit1, Qt::Key_F3);
                break;
            case Path::ErrorLookup:
                ui::guarded(nullptr, [] {
                    throw db::Error(QStringLiteral(
                        "ORA-00001: unique constraint (VORKA_VEN.UK_ENTIDADE) violated"));
                });
                break;
            case Path::Accounting:
                ui::guarded(nullptr, [] {
                    throw db::Error(
                        QStringLiteral("ORA-20100: falha CTB_ONLINE na contabilização"));
                });
                break;
        }
    }

    QString pdfPath() const { return output.filePath(QStringLiteral("fretes.pdf")); }

    struct Seen {
        std::optional<QString> hostError;
        QStringList errorDialogs;  // technical message of each showing of the error dialog
        QStringList boxes;         // texts of the message boxes
        int previewPages = -1;
        int accountingWindows = 0;
        int errorsOverPreview = 0;
        bool pdfWritten = false;
        QStringList statements;  // as sent, up to the failing one
    };

    // One run of `path`, counted from its first statement; the failure, when armed, is the
    // `failAt`th. What the user and the host saw.
    Seen run(Path path, int failAt = 0) {
        prepare(path);
        errorDialogs.clear();
        previewPages = -1;
        accountingWindows = 0;
        errorsOverPreview = 0;
        QFile::remove(pdfPath());
        const size_t messagesBefore = script.messages.size();
        db::faults::reset();
        db::faults::recordStatements(true);
        if (failAt > 0) db::faults::failStatement(failAt);
        Seen seen;
        try {
            act(path);
        } catch (const std::exception& error) {
            seen.hostError = QString::fromUtf8(error.what());
        }
        seen.statements = db::faults::statementLog();
        seen.errorDialogs = errorDialogs;
        for (size_t i = messagesBefore; i < script.messages.size(); ++i)
            seen.boxes << script.messages[i].text;
        seen.previewPages = previewPages;
        seen.accountingWindows = accountingWindows;
        seen.errorsOverPreview = errorsOverPreview;
        seen.pdfWritten = QFile::exists(pdfPath());
        return seen;
    }

    // A clean run of `path` did what it is for.
    void expectSucceeded(Path path, const Seen& seen) {
        EXPECT_FALSE(seen.hostError) << qPrintable(*seen.hostError);
        EXPECT_EQ(seen.boxes, QStringList());
        switch (path) {
            case Path::HandOver:
                EXPECT_EQ(server.handOverRowCount(), 0);
                EXPECT_EQ(DataModule_Library->Database1.params().value(QStringLiteral("RUN")),
                          QString::number(handOvers));
                EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
                break;
            case Path::Opening:
                EXPECT_EQ(seen.errorDialogs, QStringList());
                EXPECT_EQ(script.modalShowings.back().className, "TF_Rel_Frete_Compra");
                break;
            case Path::Preview:
                EXPECT_EQ(seen.errorDialogs, QStringList());
                EXPECT_GT(seen.previewPages, 0);
                break;
            case Path::Print:
                EXPECT_EQ(seen.errorDialogs, QStringList());
                EXPECT_TRUE(seen.pdfWritten);
                break;
            case Path::CarrierSearch:
                EXPECT_EQ(seen.errorDialogs, QStringList());
                EXPECT_EQ(double(window().NumEdit1->Value()), 73);
                EXPECT_EQ(window().lbpessoa->text(), "Zebu Cargas");
                break;
            case Path::ErrorLookup:
                EXPECT_EQ(seen.errorDialogs.size(), 1);
                break;
            case Path::Accounting:
                EXPECT_EQ(seen.errorDialogs, QStringList());
                EXPECT_EQ(seen.accountingWindows, 1);
                break;
        }
        if (path == Path::Accounting || path == Path::ErrorLookup) {
            EXPECT_EQ(
                server.hostValue("select count(*) from vorka_fis.inconsistencia_contabilizacao")
                    .toInt(),
                0);
        }
    }

    // The library's global references, as pointers.
    static std::vector<const void*> globals() {
        return {F_PesquisaGlobal.data(),
                F_PesquisaGlobal2.data(),
                F_PesquisaGlobal5.data(),
                F_Erro.data(),
                DataModule_Library.data(),
                F_Rel_Frete_Compra.data(),
                F_Preview.data(),
                F_RelatorioExportar.data(),
                F_ProcessarContabilizacaoInconsistencia.data(),
                F_Print_Form5.data()};
    }

    QTemporaryDir output;
    QStringList errorDialogs;
    int previewPages = -1;
    int accountingWindows = 0;
    int errorsOverPreview = 0;  // error dialogs shown while a preview was still open
    int handOvers = 0;
};

// The statements of each path's clean run are those of the table, in order: a statement added
// to a path fails the count until it has its row.
TEST_F(FaultTable, CleanRunsSendTheTablesStatements) {
    QFile file(testsupport::artefactDir(QStringLiteral("faults")) +
               QStringLiteral("/statements.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (Path path : {Path::HandOver, Path::Opening, Path::Preview, Path::Print,
                      Path::CarrierSearch, Path::ErrorLookup, Path::Accounting}) {
        SCOPED_TRACE(name(path));
        const Seen seen = run(path);
        expectSucceeded(path, seen);
        const QStringList& log = seen.statements;
        std::vector<const Row*> rows;
        for (const Row& row : kTable)
            if (row.path == path) rows.push_back(&row);
        for (int i = 0; i < log.size(); ++i)
            out << name(path) << '\t' << i + 1 << '\t' << folded(log[i]).left(100) << '\n';
        EXPECT_EQ(log.size(), int(rows.size()));
        for (size_t i = 0; i < rows.size() && i < size_t(log.size()); ++i)
            EXPECT_TRUE(
                folded(log[i]).startsWith(QString::fromUtf8(rows[i]->starts), Qt::CaseInsensitive))
                << i + 1 << ": " << qPrintable(folded(log[i]));
    }
}

// The census the table relies on sees each kind of thing a run can leave behind.
TEST_F(FaultTable, CensusSeesADescriptorAWindowADataSetAndTheHourglassLeftBehind) {
    const auto before = testsupport::ProcessCensus::take();
    QFile file(output.filePath(QStringLiteral("aberto.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("Esquecida"));
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("select 1 um from dual")});
    query.open();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const auto after = testsupport::ProcessCensus::take();
    EXPECT_NE(after, before);
    EXPECT_EQ(
        after.difference(before).toStdString(),
        QStringList({"+ descriptor: " + QFileInfo(file).canonicalFilePath(),
                     "+ top-level widget: QWidget Esquecida",
                     "+ open data set: select 1 um from dual", "override cursor: none -> set"})
            .join(u'\n')
            .toStdString());

    QApplication::restoreOverrideCursor();
    query.close();
    window->deleteLater();  // a deferred delete counts as done
    file.close();
    const auto cleared = testsupport::ProcessCensus::take();
    EXPECT_EQ(cleared, before) << qPrintable(cleared.difference(before));
}

class FaultAt : public FaultTable, public ::testing::WithParamInterface<Row> {};

TEST_P(FaultAt, ShowsTheErrorAndLeavesNothingBehind) {
    const Row& row = GetParam();
    // A first run creates what lives on (fonts, the preview's caches); its state is the baseline.
    expectSucceeded(row.path, run(row.path));
    const auto baseline = testsupport::ProcessCensus::take();
    const auto globalsBefore = globals();
    const int language = DataModule_Library->siLangDispatcher_Main->activeLanguage();
    const QStringList params = DataModule_Library->Database1.params().lines();

    const Seen seen = run(row.path, row.n);
    ASSERT_FALSE(db::faults::armed()) << "the run sent fewer statements than " << row.n;
    const QStringList& log = seen.statements;
    // Statements after the failing one are the error handler's own.
    ASSERT_GE(log.size(), row.n);
    const QString failed = folded(log[row.n - 1]);
    EXPECT_TRUE(failed.startsWith(QString::fromUtf8(row.starts), Qt::CaseInsensitive))
        << qPrintable(failed);

    // What the user saw: exactly the one outcome, carrying the server's message.
    const Outcome observed = seen.hostError                 ? Outcome::Host
                             : !seen.errorDialogs.isEmpty() ? Outcome::ErrorDialog
                             : !seen.boxes.isEmpty()        ? Outcome::DefaultBox
                                                            : Outcome::Nothing;
    std::printf("fault table: %s | %d | %s | expected: %s | observed: %s\n", name(row.path), row.n,
                qPrintable(failed.left(60)), name(row.expected), name(observed));
    EXPECT_STREQ(name(observed), name(row.expected));
    switch (row.expected) {
        case Outcome::Host:
            ASSERT_TRUE(seen.hostError);
            EXPECT_EQ(*seen.hostError, kInjected);
            EXPECT_EQ(seen.errorDialogs, QStringList());
            EXPECT_EQ(seen.boxes, QStringList());
            break;
        case Outcome::ErrorDialog:
            EXPECT_FALSE(seen.hostError) << qPrintable(*seen.hostError);
            EXPECT_EQ(seen.errorDialogs, QStringList{kInjected});
            // A failed preview is released before the error shows.
            EXPECT_EQ(seen.errorsOverPreview, 0);
            EXPECT_EQ(seen.boxes, QStringList());
            break;
        case Outcome::DefaultBox:
            EXPECT_FALSE(seen.hostError) << qPrintable(*seen.hostError);
            EXPECT_EQ(seen.errorDialogs, QStringList());
            EXPECT_EQ(seen.boxes, QStringList{kInjected});
            break;
        case Outcome::Nothing:
            expectSucceeded(row.path, seen);
            break;
    }
    if (row.path == Path::HandOver) {
        // The rows stay, the parameter list and the language are unchanged.
        EXPECT_EQ(server.handOverRowCount(), 2);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), language);
        EXPECT_TRUE(DataModule_Library->Database1.attached());
        EXPECT_EQ(DataModule_Library->Database1.params().lines(), params);
        server.hostExec("delete vorka.vorka_session");
    }
    if (row.path == Path::Print && row.expected != Outcome::Nothing) {
        EXPECT_FALSE(seen.pdfWritten);
    }
    if (row.path == Path::Accounting && row.n > 1 && !QByteArray(row.starts).contains("zera")) {
        // The clean-up ran before the error left the handler.
        EXPECT_EQ(server.hostValue("select count(*) from vorka_fis.inconsistencia_contabilizacao")
                      .toInt(),
                  0);
    }

    EXPECT_FALSE(script.busy) << "the hourglass is still on";
    // A query whose statement failed is closed: only data sets opened on top count.
    const auto after = testsupport::ProcessCensus::take();
    const QString difference = after.difference(baseline);
    EXPECT_EQ(after.descriptors, baseline.descriptors) << qPrintable(difference);
    EXPECT_EQ(after.topLevelWidgets, baseline.topLevelWidgets) << qPrintable(difference);
    EXPECT_FALSE(after.overrideCursor);
    for (const QString& line : difference.split(u'\n'))
        EXPECT_FALSE(line.startsWith(QLatin1String("+ open data set"))) << qPrintable(line);
    EXPECT_EQ(globals(), globalsBefore);

    // The next run succeeds (the click guard was released) and leaves the same state.
    expectSucceeded(row.path, run(row.path));
    const auto again = testsupport::ProcessCensus::take();
    EXPECT_EQ(again, baseline) << qPrintable(again.difference(baseline));
}

std::string caseName(const ::testing::TestParamInfo<Row>& info) {
    return std::string(name(info.param.path)) + "_" + std::to_string(info.param.n);
}

INSTANTIATE_TEST_SUITE_P(Table, FaultAt, ::testing::ValuesIn(kTable), caseName);

}  // namespace
