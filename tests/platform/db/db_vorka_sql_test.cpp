// vorka-sql: script splitting and --bind values in process, and the tool end to end on a
// server directory provisioned with a login; vorka-admin sql, which loads data with the
// administrator's rights through the same engine.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <limits>

#include "db/statement_splitter.h"
#include "script.h"
#include "server/admin.h"
#include "server/server_files.h"

namespace {

// Checks how scripts are split and bind values read, then runs the two command line tools as child
// processes and judges them by exit code, standard output and standard error. The tool tests share
// a fixture that provisions a new server directory for each test and feeds the script through
// standard input. run and runAdministrator start a process and wait for it; tests that handle
// several processes, or change one before it starts, call the start functions and finish
// themselves. In these tests exit code 1 means a statement failed and 2 that the session could not
// be opened.
TEST(DbVorkaSqlScript, SplitsAtSemicolonsSlashLinesAndWholeBlocks) {
    const QString script = QStringLiteral(
        "select 1 from dual;\n"
        "-- a comment; with a semicolon\n"
        "select ';' x,\n  2 from dual\n/\n"
        "BEGIN\n  VORKA.PKG_VORKA.SET_EMPRESA(1);\n  DELETE VORKA.T;\nEND;\n"
        "select 3 from dual where 4 / 2 = 2;;\n"
        "begin transaction;\n"
        "select 5 from dual");
    const std::vector<db::ScriptStatement> s = db::splitStatements(script);
    // The script has seven semicolons or slashes that could end a statement outside the block and
    // the comment, counting both in ";;". The empty statement between those two is dropped, and
    // the last one ends with the text.
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].text, QStringLiteral("select 1 from dual"));
    EXPECT_EQ(s[0].line, 1);
    EXPECT_EQ(s[1].text, QStringLiteral("select ';' x,\n  2 from dual"));
    EXPECT_EQ(s[1].line, 3);
    // A block keeps its inner semicolons and also the one after END, while a plain statement loses
    // its terminator.
    EXPECT_EQ(s[2].text,
              QStringLiteral("BEGIN\n  VORKA.PKG_VORKA.SET_EMPRESA(1);\n  DELETE VORKA.T;\nEND;"));
    EXPECT_EQ(s[2].line, 6);
    // A slash ends a statement only when it stands alone on its line; here it is a division.
    EXPECT_EQ(s[3].text, QStringLiteral("select 3 from dual where 4 / 2 = 2"));
    // BEGIN followed by TRANSACTION opens no block. Taken for one, it would swallow the statement
    // after it while looking for END.
    EXPECT_EQ(s[4].text, QStringLiteral("begin transaction"));
    EXPECT_EQ(s[5].text, QStringLiteral("select 5 from dual"));
    EXPECT_EQ(s[5].line, 12);
    // Leading blanks and comments are passed over before the first word decides.
    EXPECT_TRUE(db::returnsRows(QStringLiteral("  -- x\n SELECT 1")));
    EXPECT_FALSE(db::returnsRows(QStringLiteral("delete t")));
}

TEST(DbVorkaSqlScript, ReadsBindValues) {
    // Without a prefix the form of the value chooses the type: 42 is an integer, -2.5 a float, and
    // 12abc a string because not all of it is a number. A date without a time means midnight, and
    // an empty value is an empty string.
    const struct {
        const char* argument;
        db::ParamType type;
        QVariant value;
    } cases[] = {
        {"D=date:2026-03-05", db::ParamType::DateTime, QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
        {"N=42", db::ParamType::Integer, qint64(42)},
        {":F=-2.5", db::ParamType::Float, -2.5},
        {"S=S", db::ParamType::String, QStringLiteral("S")},
        {"T=12abc", db::ParamType::String, QStringLiteral("12abc")},
        {"E=", db::ParamType::String, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const vorkasql::Binding b = vorkasql::parseBinding(QString::fromUtf8(c.argument));
        EXPECT_EQ(b.type, c.type);
        EXPECT_EQ(b.value, c.value);
    }
    // The colon before the name is optional and not part of it.
    EXPECT_EQ(vorkasql::parseBinding(QStringLiteral(":F=1")).name, QStringLiteral("F"));
    // An argument without an equals sign has no value to bind and is refused.
    EXPECT_THROW(vorkasql::parseBinding(QStringLiteral("novalue")), db::Error);
    EXPECT_THROW(vorkasql::parseBinding(QStringLiteral("D=date:05/03/2026")), db::Error);
    // Out of range is an error, never 0 (which in the report means every company).
    for (const QString& outOfRange :
         {QStringLiteral("CODIGO_EMPRESA=99999999999999999999"),
          QStringLiteral("N=9223372036854775808"), QStringLiteral("N=-9223372036854775809"),
          QStringLiteral("F=1") + QString(400, QLatin1Char('0')) + QStringLiteral(".5")}) {
        // The float case is more than 400 characters long, so the trace shows only its beginning.
        SCOPED_TRACE(outOfRange.left(40).toStdString());
        // The integers lie one step outside the 64-bit range on either side, or far above it. The
        // float has 401 digits before its point, while a double ends near 1.8e308.
        EXPECT_THROW(vorkasql::parseBinding(outOfRange), db::Error);
    }
    // The largest 64-bit value is still accepted, one less than the one refused above.
    EXPECT_EQ(vorkasql::parseBinding(QStringLiteral("N=9223372036854775807")).value,
              QVariant(std::numeric_limits<qint64>::max()));
}

class DbVorkaSqlTool : public ::testing::Test {
protected:
    // Provisioning is repeated for every test, so it uses the lowest hash cost. The name and the
    // two passwords given here must match what start puts into the environment. If the temporary
    // directory is not valid, the assertion ends the set-up and the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server::provisionServer(
            dir.path(),
            {QStringLiteral("TESTER"), QStringLiteral("pw-test"), QStringLiteral("ROLEPW")},
            server::HashCost::lowest());
    }

    // Starts the tool on `script` and server `server` (default the fixture's), logged in with
    // the role enabled.
    void start(QProcess& p, const QString& script, const QStringList& extra,
               const QString& server = {}) {
        // Name and passwords travel in the environment and not on the command line. The rest of
        // the test's own environment is kept, as the child may need it to run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORKA_USER"), QStringLiteral("TESTER"));
        env.insert(QStringLiteral("VORKA_PASSWORD"), password);
        env.insert(QStringLiteral("VORKA_ROLE_PASSWORD"), QStringLiteral("ROLEPW"));
        p.setProcessEnvironment(env);
        p.start(
            QStringLiteral(VORKA_SQL_PATH),
            QStringList{QStringLiteral("--db"), server.isEmpty() ? dir.path() : server} + extra);
        // QProcess buffers the text, and the channel closes once it has been written. Without the
        // close the tool would keep waiting for more input.
        p.write(script.toUtf8());
        p.closeWriteChannel();
    }
    // Starts vorka-admin sql on `script` and the fixture's server.
    void startAdministrator(QProcess& p, const QString& script) {
        // No login is given: the administrator needs only the server's directory.
        p.start(QStringLiteral(VORKA_ADMIN_PATH),
                {QStringLiteral("sql"), QStringLiteral("--db"), dir.path()});
        p.write(script.toUtf8());
        p.closeWriteChannel();
    }

    // Waits for a started tool; returns its exit code, standard output and error.
    static int finish(QProcess& p, QString* out, QString* err) {
        // After two minutes, or if the program did not start, the result is -1 and both output
        // strings keep their former contents.
        if (!p.waitForFinished(120000)) return -1;
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        // After a crash exitCode has no meaning, so that case also becomes -1, which no test
        // expects.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Runs the tool on `script`; returns its exit code, standard output and error.
    int run(const QString& script, const QStringList& extra, QString* out, QString* err,
            const QString& server = {}) {
        QProcess p;
        start(p, script, extra, server);
        return finish(p, out, err);
    }
    int runAdministrator(const QString& script, QString* out, QString* err) {
        QProcess p;
        startAdministrator(p, script);
        return finish(p, out, err);
    }

    QTemporaryDir dir;
    // Read by start when it launches the tool, so a test that wants another password must set it
    // before that.
    QString password = QStringLiteral("pw-test");  // the login's, from VORKA_PASSWORD
};

TEST_F(DbVorkaSqlTool, PrintsTsvReportsErrorsWithLinesAndGoesOn) {
    QString out, err;
    const int rc = run(
        QStringLiteral("create temp table t_tool (id NUMBER(10), d DATE, s VARCHAR2(20));\n"
                       "insert into t_tool values (1, :D, 'a\tb');\n"
                       "selec oops;\n"
                       "insert into t_tool values (:N, TO_DATE('05/03/2026 10:30:00',"
                       " 'DD/MM/YYYY HH24:MI:SS'), :S);\n"
                       "select id, d, s, 5/2 half from t_tool order by id;\n"),
        {QStringLiteral("--bind"), QStringLiteral("D=date:2026-03-05"), QStringLiteral("--bind"),
         QStringLiteral("N=2"), QStringLiteral("--bind"), QStringLiteral("S=x")},
        &out, &err);
    // One failed statement is enough for exit code 1, although the later ones ran.
    EXPECT_EQ(rc, 1);
    // The tab inside the value is printed as a backslash and t, so it cannot be taken for a column
    // separator. The time is left out at midnight and shown for the second row, and 5/2 is 2.5,
    // not an integer division.
    EXPECT_EQ(out,
              QStringLiteral(
                  "ID\tD\tS\tHALF\n1\t2026-03-05\ta\\tb\t2.5\n2\t2026-03-05 10:30:00\tx\t2.5\n"));
    EXPECT_TRUE(err.contains(QStringLiteral("line 3:"))) << qPrintable(err);

    const int stopped = run(QStringLiteral("selec oops;\nselect 1 from dual;\n"),
                            {QStringLiteral("--stop-on-error")}, &out, &err);
    EXPECT_EQ(stopped, 1);
    // With --stop-on-error the select after the failed line never runs, so not even its heading is
    // printed.
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(DbVorkaSqlTool, RefusesAWrongLoginWithoutShowingThePassword) {
    QString out, err;
    password = QStringLiteral("Wrong-Secret-1");
    const int rc = run(QStringLiteral("select 1 from dual;"),
                       {QStringLiteral("--user"), QStringLiteral("TESTER")}, &out, &err);
    EXPECT_EQ(rc, 2);
    EXPECT_TRUE(err.contains(QStringLiteral("ORA-01017"))) << qPrintable(err);
    // The password must not appear in the error text, which may end up in logs.
    EXPECT_FALSE(err.contains(QStringLiteral("Wrong-Secret-1")));
}

// A mistyped or incomplete server is refused and stays as it was: nothing is created.
TEST_F(DbVorkaSqlTool, RefusesAMissingServerOrSchemaFileWithoutCreatingIt) {
    QTemporaryDir other;
    const QString typo = other.filePath(QStringLiteral("typo"));
    const QString incomplete = other.filePath(QStringLiteral("incomplete"));
    QDir().mkdir(incomplete);
    for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
        QFile::copy(dir.filePath(file), incomplete + QLatin1Char('/') + file);
    // Removing the file also proves that it was there and had been copied; otherwise the directory
    // would not differ from the complete server in the intended way.
    ASSERT_TRUE(QFile::remove(incomplete + QStringLiteral("/vorka_pec.db")));
    // `named` is the path the error must show: the directory itself if it does not exist, vorka.db
    // in a directory without server files, and the one missing schema file in the incomplete copy.
    const struct {
        QString server;
        QString named;
    } cases[] = {{typo, typo},
                 {other.path(), other.filePath(QStringLiteral("vorka.db"))},
                 {incomplete, incomplete + QStringLiteral("/vorka_pec.db")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        // Taken anew for each case, hidden entries included, so a directory or file created by the
        // run would show in the comparison below.
        const QStringList before = QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden);
        const QStringList beforeIncomplete = QDir(incomplete).entryList(QDir::Files);
        QString out, err;
        EXPECT_EQ(run(QStringLiteral("select count(*) from vorka_pec.recebimento_gado;"), {}, &out,
                      &err, c.server),
                  2);
        EXPECT_TRUE(err.contains(QStringLiteral("ORA-12154"))) << qPrintable(err);
        EXPECT_TRUE(err.contains(c.named)) << qPrintable(err);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        EXPECT_EQ(QDir(incomplete).entryList(QDir::Files), beforeIncomplete);
    }
}

// Two processes loading data back to back in autocommit: each statement waits for the other's
// lock, none fails and no row is lost.
TEST_F(DbVorkaSqlTool, ConcurrentWritersWaitInsteadOfFailing) {
    constexpr int kRows = 1500;
    // The writer's number is part of the key (W0-17, W1-17), so the two never insert the same key
    // and a failure cannot come from a duplicate.
    QString scripts[2];
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kRows; ++i)
            scripts[p] += QStringLiteral(
                              "insert into vorka.mensagem_erro (chave, mensagem) values "
                              "('W%1-%2', 'x');\n")
                              .arg(p)
                              .arg(i);
    const QString countRows = QStringLiteral("select count(*) n from vorka.mensagem_erro;");
    QString out, err;
    ASSERT_EQ(runAdministrator(countRows, &out, &err), 0) << qPrintable(err);
    // The first line of output is the column heading and the second the count. Provisioning may
    // leave rows in the table, so the final check counts from here.
    const int before = out.split(QLatin1Char('\n')).value(1).toInt();
    QProcess writers[2];
    for (int p = 0; p < 2; ++p) startAdministrator(writers[p], scripts[p]);
    for (QProcess& writer : writers) {
        EXPECT_EQ(finish(writer, &out, &err), 0) << qPrintable(err.left(500));
        EXPECT_FALSE(err.contains(QStringLiteral("locked"))) << qPrintable(err.left(500));
    }
    ASSERT_EQ(runAdministrator(countRows, &out, &err), 0);
    // Both scripts must have arrived in full: 2 x 1,500 rows more than before. A lost insert
    // lowers the count even if its process reported success.
    EXPECT_EQ(out.split(QLatin1Char('\n')).value(1).toInt(), before + 2 * kRows);
}

// vorka-admin sql loads what a login may not write, and stops at the first failing statement.
TEST_F(DbVorkaSqlTool, AdministratorLoadsWhatTheLoginMayNotWrite) {
    // The second insert repeats id_entidade 1 with another code, so it fails after a good first
    // line. The third is valid and shows whether the load stopped.
    const QString load = QStringLiteral(
        "insert into vorka_ven.entidade (id_entidade, codigo_entidade, nome) values (1, 1, 'A');\n"
        "insert into vorka_ven.entidade (id_entidade, codigo_entidade, nome) values (1, 2, 'B');\n"
        "insert into vorka_ven.entidade (id_entidade, codigo_entidade, nome) values (3, 3, "
        "'C');\n");
    QString out, err;
    EXPECT_EQ(run(load, {QStringLiteral("--stop-on-error")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("line 1: ORA-01031"))) << qPrintable(err);
    EXPECT_EQ(runAdministrator(load, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("vorka-admin: line 2:"))) << qPrintable(err);
    ASSERT_EQ(
        run(QStringLiteral("select nome from vorka_ven.entidade order by 1;"), {}, &out, &err), 0)
        << qPrintable(err);
    EXPECT_EQ(out, QStringLiteral("NOME\nA\n"));

    // A whole load refreshes the planner's statistics of what it loaded.
    EXPECT_EQ(runAdministrator(load.section(QLatin1Char('\n'), 2), &out, &err), 0)
        << qPrintable(err);
    server::ServerFiles files(dir.path());
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(files.handle(),
                                 "SELECT stat FROM VORKA_VEN.sqlite_stat1 WHERE tbl = 'ENTIDADE' "
                                 "AND idx = 'UK_ENTIDADE_CODIGO'",
                                 -1, &raw, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(files.handle());
    // Owns the statement from here on. Declared after `files`, it is destroyed first, so the
    // statement is finalized before the connection closes.
    const db::sqlite::StatementPtr statement(raw);
    ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
    // In sqlite_stat1 the first number is the rows in the index and the second the average number
    // of rows per value of its first column: A and C make two rows, each with its own code.
    // Figures taken before this load would not count C.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0))), "2 1");
}

// Server files that cannot be written are still read; a write fails with a clear error.
TEST_F(DbVorkaSqlTool, ReadOnlyServerAnswersQueriesAndRefusesWrites) {
    QString out, err;
    // A session has used the server, so its files are in write-ahead-log mode.
    ASSERT_EQ(run(QStringLiteral("select count(*) n from vorka_ven.entidade;"), {}, &out, &err), 0);
    // The answer while the files were still writable is the yardstick for both read-only runs.
    const QString expected = out;
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    for (const QString& file : files)
        QFile::setPermissions(dir.filePath(file), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther);
    // Without write permission on the directory no file can be created beside the databases. The
    // execute bits stay because opening a file by its path needs them.
    const auto readOnlyDir = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                             QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(dir.path(), readOnlyDir);

    QProcess p;
    // The superuser writes anything: run the tool as an ordinary user then.
    if (::geteuid() == 0)
        p.setChildProcessModifier([] {
            // This runs in the child before the program starts. The group changes first, since
            // after setuid the process no longer has the right to change it. Exit code 99 marks a
            // failed change so that it is not mistaken for the tool's own result.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
    // The modifier must be set before the start, as it takes effect only when the child is
    // created.
    start(p, QStringLiteral("select count(*) n from vorka_ven.entidade;\n"), {});
    const int read = finish(p, &out, &err);
    // The next finish overwrites `out`, so the first answer is kept here.
    const QString readOut = out;
    // Only the administrator writes: a load fails on the read-only files.
    QProcess load;
    if (::geteuid() == 0)
        load.setChildProcessModifier([] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
    startAdministrator(load, QStringLiteral("select count(*) n from vorka_ven.entidade;\n"
                                            "insert into vorka.mensagem_erro (chave, mensagem) "
                                            "values ('RO', 'x');\n"));
    const int rc = finish(load, &out, &err);
    // The permissions come back before any assertion: a fatal one would leave the test at once,
    // and the temporary directory could not be removed while it is read-only.
    QFile::setPermissions(dir.path(), readOnlyDir | QFileDevice::WriteOwner);
    for (const QString& file : files)
        QFile::setPermissions(dir.filePath(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_NE(rc, 99) << "cannot become an ordinary user";
    EXPECT_EQ(read, 0);
    EXPECT_EQ(readOut, expected);
    EXPECT_EQ(rc, 1) << qPrintable(err);
    // The count was printed before the insert failed, so the error does not cost the output of
    // earlier statements.
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(err.contains(QStringLiteral("line 2:")) && err.contains(QStringLiteral("readonly")))
        << qPrintable(err);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files);  // no journal was created
}

}  // namespace
