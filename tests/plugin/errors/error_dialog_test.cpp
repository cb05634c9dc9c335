// The error dialog as the library's exception handler after DBSync: the catalogue's text, the
// technical information on the clipboard, the accounting branch and its clean-up, re-entry,
// failures of the lookup, secrets, and the dialog's look.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "artefacts.h"
#include "data/DataModule_Library.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "errors/inconsistency_window.h"
#include "host/exports.h"
#include "plugin_fixture.h"
#include "report/document.h"
#include "report/error.h"
#include "report/output.h"
#include "report/viewer.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/data_grid.h"
#include "ui/event_binding.h"

namespace {

// Tells by which route an error left the library's handler. raise throws inside ui::guarded, as a
// window's event handler would; a showing of the dialog arrives in script.onModal, which records
// the memo in seen, runs whileShown and clicks OK, so no test waits for a user. Errors that end in
// the default box are found in script.messages, and a counting opener takes the place of the
// inconsistency window. Tests that set their own onModal or opener replace these parts.
class ErrorDialog : public plugin_test::LoadedLibrary {
protected:
    ErrorDialog() {
        DBSync(0, server.hostHandle(), 0);
        // The dialog as the user saw it, then closed with its OK button.
        script.onModal = [this](ui::Form& form) {
            if (auto* dialog = qobject_cast<TF_Erro*>(&form)) {
                // The text is taken before whileShown runs, so an error raised in there cannot
                // change what is recorded for this showing.
                seen.push_back(dialog->Memo1->toPlainText());
                if (whileShown) whileShown(*dialog);
                // Closing through the button sets the modal result that is returned below. Other
                // forms are not touched and return the result they already hold.
                dialog->SpeedButton1->click();
            }
            return form.modalResult();
        };
        previousOpener = errors::setInconsistencyWindowOpener([this] { ++windowOpenings; });
    }
    // Puts the earlier opener back. The one set in the constructor captures this, and some tests
    // install lambdas that refer to their own locals, so none of them may stay in place once the
    // test is over.
    ~ErrorDialog() override { errors::setInconsistencyWindowOpener(previousOpener); }

    // Raises an error from an event handler of the library's windows.
    void raise(const QString& message) {
        // guarded takes what the lambda throws to the library's error handling, so the exception
        // does not leave raise and a test can go on to check the outcome.
        ui::guarded(nullptr, [&] { throw db::Error(message); });
    }
    // Adds a text for messages that contain the key. With the key ERRO_TRES_LINHAS, the message
    // "ORA-20999: ERRO_TRES_LINHAS" followed by an ORA-06512 line is shown as the stored text
    // alone.
    void addCatalogueRow(const QString& key, const QString& text) {
        server.adminExec("insert into vorka.mensagem_erro (chave, mensagem) values (:c, :m)",
                         {{"c", key}, {"m", text}});
    }
    // Logs one failure under the login the library's session uses, so that the accounting branch
    // finds it. Only the document differs between calls.
    void logAccountingFailure(const QString& document) {
        // the accounting process writes its log; a login may not
        server.adminExec(
            "insert into vorka_fis.log_contabilizacao (usuario, codigo_empresa, data, chave, "
            "especie, documento, descricao_erro) values (:u, 1, sysdate, 1, 'Nota Fiscal', :d, "
            "'Conta não informada')",
            {{"u", plugin_test::kUser}, {"d", document}});
    }
    // The table name is pasted into the statement because a bind parameter cannot stand for an
    // identifier, so callers pass fixed names only. Counting as administrator keeps the result
    // independent of the login's rights.
    int count(const char* table) {
        return server.adminValue(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    std::vector<QString> seen;  // memo texts of every modal showing of the dialog
    // Runs while the dialog is up, after its memo is recorded and before OK is clicked. When
    // empty, the dialog is simply closed.
    std::function<void(TF_Erro&)> whileShown;
    int windowOpenings = 0;
    errors::InconsistencyWindowOpener previousOpener;
};

TEST_F(ErrorDialog, ReportWindowErrorShowsTheCatalogueTextAndCopiesBothMessages) {
    addCatalogueRow("ERRO_TRES_LINHAS", "L1\nL2\nL3");
    Ex_F_Rel_Frete_Compra(0, 0);
    // The report window is the parent of both buttons below, so nothing can go on without it.
    ASSERT_TRUE(F_Rel_Frete_Compra);
    auto* raising = new QPushButton(F_Rel_Frete_Compra);
    const QString raw = QStringLiteral(
        "ORA-20999: ERRO_TRES_LINHAS\nORA-06512: at \"VORKA_PEC.PKG_FRETE\", line 12");
    // Connecting through ui::connect puts the handler under the library's error handling, so the
    // throw during click() ends in the dialog and not in the test.
    ui::connect(raising, &QPushButton::clicked, F_Rel_Frete_Compra.data(),
                [&] { throw db::Error(raw); });
    raising->click();

    ASSERT_EQ(seen, std::vector<QString>{"L1\nL2\nL3"});
    EXPECT_EQ(F_Erro->Memo1->document()->blockCount(), 3);
    // The technical message keeps the whole raw text, with the error number and the ORA-06512 line
    // that the memo leaves out.
    EXPECT_EQ(F_Erro->sMensagemTecnica, raw);
    F_Erro->Copiarinformaestcnicas1->trigger();
    // The lines of the shown text are joined with CR LF for the clipboard, while the raw message
    // goes in unchanged and keeps its single line feed between the two ORA lines.
    EXPECT_EQ(script.clipboard,
              "****** Mensagem Exibida ******\r\nL1\r\nL2\r\nL3\r\n\r\n\r\n"
              "****** Mensagem Técnica ******\r\n" +
                  raw + "\r\n");

    // A server error of a query the handler runs.
    auto* querying = new QPushButton(F_Rel_Frete_Compra);
    // Here nothing is thrown by hand: open() fails on the server, which shows that engine errors
    // take the same route as the thrown one above.
    ui::connect(querying, &QPushButton::clicked, F_Rel_Frete_Compra.data(), [] {
        db::Query query;
        query.setDatabaseName("Data_Base");
        query.setSql({"select 1 / 0 from dual"});
        query.open();
    });
    // Drops the showing recorded for the first button, so that the size check below counts this
    // error alone.
    seen.clear();
    QTest::mouseClick(querying, Qt::LeftButton);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), QStringLiteral("Divisão por zero."));
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains("ORA-01476"))
        << qPrintable(F_Erro->sMensagemTecnica);
}

TEST_F(ErrorDialog, EachErrorReplacesTheLastAndAnEmptyAnswerShowsAnEmptyMemo) {
    raise("Primeira\nmensagem");
    raise("ORA-00001: unique constraint (VORKA_VEN.UK_ENTIDADE) violated");
    EXPECT_EQ(seen.back(),
              QStringLiteral("Registro já cadastrado: a informação não pode se repetir."));
    EXPECT_EQ(F_Erro->sMensagemTecnica,
              QStringLiteral("ORA-00001: unique constraint (VORKA_VEN.UK_ENTIDADE) violated"));
    // The server answers NULL for an empty message.
    raise("");
    // An empty message is still an error to the user: the dialog appears for it like for the other
    // two.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), QString());
    F_Erro->Copiarinformaestcnicas1->trigger();
    // An empty shown text adds no line of its own, so two blank lines separate the headings. The
    // empty technical text still gets its closing line break.
    EXPECT_EQ(script.clipboard,
              "****** Mensagem Exibida ******\r\n\r\n\r\n"
              "****** Mensagem Técnica ******\r\n\r\n");
}

// Messages containing CTB_ONLINE leave the dialog out. The first case has the word inside a longer
// text with two logged rows, so the window opens once; the second has nothing logged and passes
// without any window; the third differs only in letter case and is an ordinary error.
TEST_F(ErrorDialog, AccountingErrorsOpenTheInconsistencyWindowOnlyWithRowsAndAlwaysClearUp) {
    struct Case {
        const char* message;
        int failures;  // logged for the session's user before the error
        // Expected number of inconsistency windows and of error dialogs. Both are zero where the
        // accounting branch finds nothing to show.
        int openings, dialogs;
    } cases[] = {
        {"ORA-20100: falha CTB_ONLINE na contabilização", 2, 1, 0},
        {"CTB_ONLINE", 0, 0, 0},  // nothing recorded: no window, clean-up all the same
        {"ORA-20100: falha ctb_online na contabilização", 2, 0, 1},  // small letters: the dialog
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case begins with an empty log, since an ordinary error leaves its logged rows in
        // place and they would be counted in a following case.
        server.adminExec("delete vorka_fis.log_contabilizacao");
        for (int i = 0; i < c.failures; ++i) logAccountingFailure(QStringLiteral("NF %1").arg(i));
        windowOpenings = 0;
        seen.clear();
        // Minus one tells an opener that did not run from one that ran and found no rows.
        int rowsWhenOpened = -1;
        // The rows must be counted at the moment of opening, because the clean-up that follows
        // empties the table. The lambda refers to locals of this loop pass, hence a new one for
        // each case.
        errors::setInconsistencyWindowOpener([&] {
            ++windowOpenings;
            rowsWhenOpened = count("vorka_fis.inconsistencia_contabilizacao");
        });
        // A marker: the accounting branch must leave the last technical message alone, whereas the
        // dialog's route overwrites it.
        F_Erro->sMensagemTecnica = QStringLiteral("anterior");
        raise(QString::fromUtf8(c.message));
        EXPECT_EQ(windowOpenings, c.openings);
        if (c.openings) {
            EXPECT_EQ(rowsWhenOpened, c.failures);
        }
        EXPECT_EQ(int(seen.size()), c.dialogs);
        // For the accounting cases both tables must end up empty, the recorded inconsistencies as
        // well as the log they came from.
        if (!c.dialogs) {
            EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("anterior"));
            EXPECT_EQ(count("vorka_fis.inconsistencia_contabilizacao"), 0);
            EXPECT_EQ(count("vorka_fis.log_contabilizacao"), 0);
        }
        EXPECT_TRUE(script.messages.empty());
    }
}

TEST_F(ErrorDialog, AccountingErrorsShowTheRecordedRowsInTheInconsistencyWindow) {
    // With an empty opener the library shows its own window, so this test covers the real form and
    // its grid.
    errors::setInconsistencyWindowOpener({});
    logAccountingFailure("NF 1");
    logAccountingFailure("NF 2");
    int rows = -1;
    // Reads the grid while the window is up, since its rows are cleared from the server
    // afterwards. As before, minus one would mean that the window did not appear.
    script.onModal = [&rows](ui::Form& form) {
        if (auto* window = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&form))
            rows = window->cxGrid1->rowCount();
        // Ends the showing without any action in the window. The clean-up checked below runs all
        // the same.
        return int(ui::ModalResult::Cancel);
    };
    raise("CTB_ONLINE");
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(count("vorka_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_TRUE(seen.empty());
    // No event loop runs here, so the deferred deletion has to be delivered by hand before the
    // window's pointer can become null.
    QCoreApplication::sendPostedEvents(nullptr,
                                       QEvent::DeferredDelete);  // the released window goes
    EXPECT_FALSE(F_ProcessarContabilizacaoInconsistencia);
}

TEST_F(ErrorDialog, AccountingBranchStopsAtAFailedRecordingAndClearsUpAfterAFailedWindow) {
    logAccountingFailure("NF 1");
    // Recording fails: neither the window nor the clean-up runs, the error reaches the default box.
    server.raw(
        "CREATE TRIGGER VORKA_FIS.RECUSA_INCONSISTENCIA BEFORE INSERT ON "
        "INCONSISTENCIA_CONTABILIZACAO BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END");
    // The trigger refuses only inserts into the inconsistency table; deleting from the log would
    // still work. The log row counted below therefore shows that the clean-up was not reached.
    raise("CTB_ONLINE");
    EXPECT_EQ(windowOpenings, 0);
    EXPECT_EQ(count("vorka_fis.log_contabilizacao"), 1);  // not cleared
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains("gravação recusada"))
        << qPrintable(script.messages[0].text);
    EXPECT_TRUE(seen.empty());

    // The window fails: the clean-up runs, then the window's error reaches the default box.
    server.raw("DROP TRIGGER VORKA_FIS.RECUSA_INCONSISTENCIA");
    // The row logged at the start is still there and can now be recorded, so this time the branch
    // gets as far as the opener, which throws.
    errors::setInconsistencyWindowOpener([] { throw db::Error("janela recusada"); });
    raise("CTB_ONLINE");
    EXPECT_EQ(count("vorka_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(count("vorka_fis.log_contabilizacao"), 0);
    // The list still holds the box from the failed recording, so the window's error is the second
    // entry.
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[1].text, QStringLiteral("janela recusada"));
    EXPECT_TRUE(seen.empty());
}

// The handler itself fails here: the text to show comes from the server, and the connection for
// asking is gone.
TEST_F(ErrorDialog, FailedLookupKeepsTheFirstMessageAndDoesNotShowTheDialog) {
    DataModule_Library->Database1.close();  // the lookup has no connection
    raise("Primeiro erro");
    EXPECT_TRUE(seen.empty());
    // The message is stored before the lookup starts, so the original error stays available even
    // though the dialog does not appear.
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("Primeiro erro"));
    ASSERT_EQ(script.messages.size(), 1u);  // the lookup's own error, by the default box
    EXPECT_NE(script.messages[0].text, QStringLiteral("Primeiro erro"));
}

TEST_F(ErrorDialog, AnErrorWhileTheDialogIsShownGoesToTheDefaultBox) {
    // Raises an error from inside the modal showing, so the handler is entered again while the
    // dialog is still up.
    whileShown = [this](TF_Erro&) { raise("Segundo erro"); };
    raise("Primeiro erro");
    EXPECT_EQ(script.modalShowings.size(), 1u);
    EXPECT_EQ(seen, std::vector<QString>{"Primeiro erro"});
    // The second error must leave the open dialog as it is. Had it gone through the normal route,
    // it would have replaced the first technical message.
    EXPECT_EQ(F_Erro->sMensagemTecnica, QStringLiteral("Primeiro erro"));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Segundo erro"));
    // Closed, the dialog takes the next error again.
    whileShown = nullptr;
    raise("Terceiro erro");
    // The block on a second showing ends with the first one, so the count rises from one to two.
    EXPECT_EQ(script.modalShowings.size(), 2u);
}

TEST_F(ErrorDialog, NoPasswordInAnyErrorText) {
    const QString secret = QStringLiteral("S3nh4-Secreta-Do-Teste");
    // Two ways for a connection to fail with the password among its parameters: an existing server
    // that rejects the login, and a directory that does not exist.
    const QStringList servers = {server.directory(), server.directory() + "/nao-existe"};
    for (const QString& directory : servers) {
        ui::guarded(nullptr, [&] {
            // A database of its own, so the library's connection stays up for looking up the texts
            // of both errors.
            db::Database database(QStringLiteral("Conexao_Propria"));
            database.setParams(db::ParamList(QStringList{"SERVER NAME=" + directory,
                                                         "USER NAME=" + plugin_test::kUser,
                                                         "PASSWORD=" + secret}));
            database.open();
        });
    }
    ASSERT_EQ(seen.size(), 2u);
    F_Erro->Copiarinformaestcnicas1->trigger();
    // Collects message boxes, memo texts, technical message and clipboard, so that one loop checks
    // them alike. Copying comes first, because it fills the clipboard.
    QStringList texts = script.messageTexts();
    texts << seen[0] << seen[1] << F_Erro->sMensagemTecnica << script.clipboard;
    for (const QString& text : texts) EXPECT_FALSE(text.contains(secret)) << qPrintable(text);
    // Finding the error number shows that the attempt failed over the server name and that a real
    // technical text was searched, not an empty one.
    EXPECT_TRUE(F_Erro->sMensagemTecnica.contains("ORA-12154"))
        << qPrintable(F_Erro->sMensagemTecnica);
}

TEST_F(ErrorDialog, LayoutMenuAndEnter) {
    TF_Erro& dialog = *F_Erro;
    EXPECT_EQ(dialog.caption(), QStringLiteral("Mensagem"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.size(), QSize(479, 208));
    EXPECT_EQ(dialog.Memo1->geometry(), QRect(159, 71, 305, 90));
    EXPECT_EQ(dialog.Image2->geometry(), QRect(164, 14, 53, 57));
    // Image1's picture is one row taller than the window, 209 against 208, and Image2's 48 by 49
    // picture lies in a larger label of 53 by 57. These differences are part of the expected look.
    EXPECT_EQ(dialog.Image1->pixmap().size(), QSize(479, 209));
    EXPECT_EQ(dialog.Image2->pixmap().size(), QSize(48, 49));
    EXPECT_EQ(dialog.SpeedButton1->geometry(), QRect(270, 169, 100, 25));
    EXPECT_TRUE(dialog.Memo1->isReadOnly());
    EXPECT_EQ(dialog.Memo1->palette().color(QPalette::Text), QColor(0, 0, 128));
    // Without focus on the button, a click on it leaves the keyboard with the memo, where the
    // Enter shortcut tested below works.
    EXPECT_EQ(dialog.SpeedButton1->focusPolicy(), Qt::NoFocus);
    QStringList items;
    for (QAction* action : dialog.PopupMenu1->actions()) items << action->text();
    EXPECT_EQ(items, QStringList({"Copiar informações técnicas", "Fechar"}));

    // Enter in the memo is Fechar1's shortcut: it closes the dialog.
    script.onModal = [](ui::Form& form) {
        // The cast is unchecked because the error dialog is the only form this test shows. This
        // script replaces the fixture's and does not click OK, so the result checked at the end
        // comes from the key press.
        auto& shown = static_cast<TF_Erro&>(form);
        // Qt matches a shortcut against the active window and the focused widget, so both are set,
        // and the focus checked, before the key is sent.
        QApplication::setActiveWindow(&shown);
        shown.Memo1->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), shown.Memo1);
        QTest::keyClick(shown.Memo1, Qt::Key_Return);
        return form.modalResult();
    };
    raise("Mensagem");
    EXPECT_EQ(dialog.modalResult(), ui::ModalResult::Ok);
}

TEST_F(ErrorDialog, ScreenshotShowsThreeLinesWithoutScrolling) {
    // The checks and the picture are made during the showing, as visibility and layout mean
    // something only while the dialog is up.
    whileShown = [](TF_Erro& dialog) {
        QCoreApplication::processEvents();  // the memo lays its text out
        EXPECT_FALSE(dialog.Memo1->verticalScrollBar()->isVisible());
        // A hidden scroll bar could also come from a scroll policy. A maximum of zero shows that
        // there is nothing to scroll.
        EXPECT_EQ(dialog.Memo1->verticalScrollBar()->maximum(), 0);
        const QString dir = testsupport::artefactDir(QStringLiteral("errors"));
        EXPECT_TRUE(dialog.grab().save(dir + "/error-dialog.png"));
    };
    addCatalogueRow("ORDEM_ENCERRADA",
                    "A ordem de compra já foi encerrada.\nVerifique o número da ordem informada\n"
                    "e tente novamente.");
    raise("ORA-20001: ORDEM_ENCERRADA\nORA-06512: at line 1");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(F_Erro->Memo1->document()->blockCount(), 3);
}

// A statement on the library's database, as the windows run theirs.
std::unique_ptr<db::Query> query(const QString& sql, bool open = true) {
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSql({sql});
    // Passing false leaves the query closed, so that a case can provoke its error in a later call
    // such as paramByName, next or execSQL.
    if (open) q->open();
    return q;
}

// Prints a layout without content to a file. The path goes into both file name settings, so the
// same call serves the archive and the other devices. adjust runs last and can therefore override
// anything set before.
void printTo(const QString& device, const QString& file,
             const std::function<void(report::Report&)>& adjust = {}) {
    report::Report layout(QStringLiteral("Teste"));
    layout.settings.deviceType = device;
    layout.settings.outputFileName = file;
    layout.settings.archiveFileName = file;
    // Calling an empty std::function throws std::bad_function_call, so the default argument has to
    // be skipped.
    if (adjust) adjust(layout);
    report::printToFile(layout);
}

// Every error of the engine and of the report engine that a user can meet, raised for real,
// against the text the dialog shows.
TEST_F(ErrorDialog, EngineAndReportErrorsShowPortugueseTexts) {
    QTemporaryDir files;
    // The folder nao-existe is not created, so writing or opening anything below this path fails.
    const QString missing = files.filePath(QStringLiteral("nao-existe/arquivo"));
    const QString notArchive = files.filePath(QStringLiteral("texto.raf"));
    const QString damaged = files.filePath(QStringLiteral("danificado.raf"));
    {
        // The inner scope closes both files when it ends, which flushes their contents before the
        // archive cases read them.
        QFile text(notArchive), cut(damaged);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly) && cut.open(QIODevice::WriteOnly));
        text.write("texto");
        // Begins like an archive and then breaks off, so it is reported as damaged, whereas the
        // plain word in the other file is reported as not being an archive.
        cut.write("VRKRAF01\x01");
    }
    const QString nested = "select " + QString(300, QLatin1Char('(')) + "1" +
                           QString(300, QLatin1Char(')')) + " from dual";
    // The test login with one line put in front, which replaces the login's own.
    const auto connectWith =
        [login = plugin_test::loginParams(server.directory())](const QString& line) {
            // Apart from the line in front the login stays valid, so each failure comes from that
            // line alone.
            db::Session::defaultSession().open(db::ParamList(QStringList{line} + login.lines()));
        };

    // Each case holds an action and not a message. The engine words the error itself, so a change
    // of wording there that the catalogue does not know shows up in this test.
    struct Case {
        const char* what;
        std::function<void()> raise;
        QString shown;
    } cases[] = {
        // the engine
        {"unknown alias",
         [] {
             db::Query q;
             q.setDatabaseName("Nao_Existe");
             q.setSql({"select 1 from dual"});
             q.open();
         },
         "Banco de dados não encontrado."},
        {"unknown parameter", [] { query("select :a from dual", false)->paramByName("b"); },
         "Parâmetro da consulta não encontrado."},
        {"parameter index", [] { query("select :a from dual", false)->param(3); },
         "Parâmetro da consulta fora dos limites."},
        {"closed data set", [] { query("select 1 from dual", false)->next(); },
         "A operação não pode ser feita com a consulta fechada."},
        {"unidirectional",
         [] {
             // The step forward with next() is what makes first() a step back, which a
             // unidirectional query cannot take.
             auto q = query("select 1 from dual union all select 2 from dual", false);
             q->setUniDirectional(true);
             q->open();
             q->next();
             q->first();
         },
         "Operação não permitida em uma consulta unidirecional."},
        {"unknown field", [] { query("select 1 a from dual")->fieldByName("B"); },
         "Campo não encontrado na consulta."},
        {"field index", [] { query("select 1 a from dual")->field(5); },
         "Campo da consulta fora dos limites."},
        {"not a number", [] { query("select 'abc' a from dual")->field(0).asFloat(); },
         "Valor numérico inválido."},
        {"not a date", [] { query("select 'abc' a from dual")->field(0).asDateTime(); },
         "Data ou hora inválida."},
        {"parameters while attached",
         [] { DataModule_Library->Database1.setParams(db::ParamList(QStringList{"A=1"})); },
         "Os parâmetros da conexão não podem ser alterados com o banco de dados conectado."},
        {"handle of another session",
         [] { db::Database("Outra_Sessao").attach(std::uintptr_t(1)); },
         "A conexão recebida pertence a outra sessão do banco de dados."},
        {"unknown session",
         [] {
             // The handle is the same as in the case above. Here the unknown session name decides
             // which error is raised.
             db::Database other("Sem_Sessao");
             other.setSessionName("Nenhuma");
             other.attach(std::uintptr_t(1));
         },
         "Sessão do banco de dados não encontrada."},
        {"unknown driver", [&] { connectWith(QStringLiteral("DRIVER=ODBC")); },
         "Driver de banco de dados desconhecido. Verifique os parâmetros da conexão."},
        {"invalid handle", [] { db::Session::defaultSession().connection(1); },
         "A conexão com o banco de dados não está mais disponível."},
        {"wrong password", [&] { connectWith(QStringLiteral("PASSWORD=errada")); },
         "Usuário ou senha do banco de dados inválidos."},
        {"missing server",
         [&] { connectWith("SERVER NAME=" + server.directory() + "/nao-existe"); },
         "Servidor de banco de dados não encontrado."},
        {"too complex", [&] { query(nested); }, "Comando SQL complexo demais para ser executado."},
        {"unbound parameter", [] { query("select :x from dual"); },
         "Nem todos os parâmetros do comando receberam valor."},
        {"no statement", [] { query("-- nada"); }, "Comando SQL inválido."},
        {"open string", [] { query("select 'abc from dual"); },
         "Texto entre aspas não fechado no comando SQL."},
        {"open comment", [] { query("select 1 /* from dual"); },
         "Comentário não fechado no comando SQL."},
        {"open quoted name", [] { query("select \"abc from dual"); },
         "Aspas duplas não fechadas em um nome do comando SQL."},
        {"no table", [] { query("select * from vorka.nao_existe"); },
         "Tabela ou visão inexistente no servidor."},
        {"no column", [] { query("select nao_existe from dual"); },
         "Coluna inexistente no servidor."},
        {"division by zero", [] { query("select 1 / 0 from dual"); }, "Divisão por zero."},
        {"unknown procedure", [] { query("BEGIN VORKA.NAO_EXISTE; END;", false)->execSQL(); },
         "Procedimento ou função inexistente no servidor."},
        {"procedure arguments",
         [] { query("BEGIN VORKA.PKG_VORKA.SET_EMPRESA; END;", false)->execSQL(); },
         "Número ou tipo de argumentos incorreto na chamada ao servidor."},
        {"procedure value",
         [] { query("BEGIN VORKA.PKG_VORKA.SET_EMPRESA('abc'); END;", false)->execSQL(); },
         "Erro numérico ou de valor."},
        {"raw engine feature", [] { query("PRAGMA user_version"); },
         "Privilégios insuficientes para esta operação."},
        // the report engine
        {"PDF file", [&] { printTo("PDFFile", missing + ".pdf"); },
         "Não foi possível gravar o arquivo PDF. Verifique se a pasta existe, se há permissão de "
         "gravação e se o arquivo não está aberto em outro programa."},
        {"spreadsheet", [&] { printTo("XLSXFile", missing + ".xlsx"); },
         "Não foi possível gravar a planilha. Verifique se a pasta existe, se há permissão de "
         "gravação e se o arquivo não está aberto em outro programa."},
        {"worksheet name",
         [&] {
             // Square brackets are not allowed in worksheet names. The folder exists, so the name
             // is the only thing that can fail.
             printTo("XLSXFile", files.filePath("a.xlsx"),
                     [](report::Report& r) { r.settings.xlsx.worksheetName = "a[b]"; });
         },
         "Nome de planilha inválido."},
        {"archive", [&] { printTo("ArchiveFile", missing + ".raf"); },
         "Não foi possível gravar o arquivo do relatório. Verifique se a pasta existe e se há "
         "permissão de gravação."},
        {"archiving refused",
         [&] {
             printTo("ArchiveFile", files.filePath("a.raf"),
                     [](report::Report& r) { r.settings.allowPrintToArchive = false; });
         },
         "Este relatório não pode ser arquivado."},
        {"unknown device", [&] { printTo("Fax", files.filePath("a")); },
         "Dispositivo de saída do relatório desconhecido."},
        {"not a file device", [&] { printTo("Screen", files.filePath("a")); },
         "O dispositivo de saída escolhido não grava arquivos."},
        {"no room for the body",
         [&] {
             printTo("PDFFile", files.filePath("a.pdf"), [](report::Report& r) {
                 // Header and footer together take up the page, leaving no height for the body.
                 // The target path is valid, so the error comes from the layout.
                 r.pageHeader.height = 150;
                 r.pageFooter.height = 150;
             });
         },
         "O cabeçalho e o rodapé da página não deixam espaço para o corpo do relatório."},
        {"missing archive", [&] { report::Document::openArchive(missing + ".raf"); },
         "Não foi possível abrir o arquivo do relatório."},
        {"not an archive", [&] { report::Document::openArchive(notArchive); },
         "O arquivo escolhido não é um relatório arquivado."},
        {"damaged archive", [&] { report::Document::openArchive(damaged); },
         "Os dados do relatório estão danificados."},
        {"viewer without report", [] { report::PageViewer().generate(); },
         "Não há relatório para visualizar."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both traces of the previous case are wiped, so a text left over from it cannot pass for
        // the answer to this one.
        seen.clear();
        F_Erro->sMensagemTecnica.clear();
        // The lookup of the text runs over the library's Database1, so a case must leave that
        // connection open. Otherwise the error would end in the default box and the size check
        // below would fail.
        ui::guarded(nullptr, c.raise);
        // An ASSERT, because the next line reads seen[0], which does not exist if the dialog did
        // not appear.
        ASSERT_EQ(seen.size(), 1u) << "no error, or not through the dialog";
        EXPECT_EQ(seen[0], c.shown) << qPrintable(F_Erro->sMensagemTecnica);
        EXPECT_NE(F_Erro->sMensagemTecnica, c.shown);  // the raw message stays technical
    }
}

// Failures no test can bring about (a full disk under the page file, a damaged font, a printer
// that refuses the job), as the engines word them.
TEST_F(ErrorDialog, MessagesOfUnprovokedFailuresShowPortugueseTexts) {
    // Some messages end in a part that varies, such as a system reason, a font or a printer. The
    // two page file messages differ in verb and reason yet share one shown text, so the catalogue
    // must match on the fixed part.
    struct Case {
        QString raised, shown;
    } cases[] = {
        {"Cannot write the report's page file: No space left on device",
         "Não foi possível usar o arquivo temporário das páginas do relatório. Verifique o espaço "
         "livre em disco."},
        {"Cannot create the report's page file: Permission denied",
         "Não foi possível usar o arquivo temporário das páginas do relatório. Verifique o espaço "
         "livre em disco."},
        {"The font \"Symbol\" has no TrueType or CFF outlines to embed",
         "A fonte do relatório não pode ser incorporada ao arquivo PDF."},
        {"Arial is damaged and cannot be embedded",
         "A fonte do relatório não pode ser incorporada ao arquivo PDF."},
        {"A text refers to font 7, which the report does not have",
         "O relatório usa uma fonte que não está definida."},
        {"zlib could not compress a PDF stream",
         "Não foi possível compactar o conteúdo do arquivo PDF."},
        {"Cannot start printing on \"HP LaserJet\"",
         "Não foi possível iniciar a impressão. Verifique a impressora."},
        {"An anonymous block returns no columns", "O comando não retorna registros."},
        {"Cannot restrict the connection (option 1)",
         "Não foi possível proteger a conexão com o banco de dados."},
        {"disk I/O error", "Erro de leitura ou gravação no disco do servidor."},
        {"database or disk is full", "O disco do servidor está cheio."},
        {"std::bad_alloc", "Memória insuficiente para concluir a operação."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised.toStdString());
        seen.clear();
        // Whatever type the engines would throw, even std::bad_alloc, is raised here as db::Error
        // with the same wording, so only the text can lead to the translation.
        raise(c.raised);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.shown);
    }
}

}  // namespace
