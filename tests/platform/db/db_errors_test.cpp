// Bad input of every kind gives a db::Error with the server's message, never a crash, and a
// failing statement leaves the data as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "test_server.h"

namespace {

using dbtest::ScratchServer;

using dbtest::errorOf;

// The tests that apply to both servers.
class DbErrors : public ::testing::TestWithParam<dbtest::Server> {
protected:
    bool onPostgres() const { return GetParam() == dbtest::Server::Postgres; }
};

// Sends broken statements one after another over the same server. Each must end in an error with
// some text, and the connection must still answer a plain query at the end.
TEST_P(DbErrors, GarbageStatementsAndValuesGiveClearErrors) {
    ScratchServer server(GetParam());
    // The list goes from misspelt keywords and unclosed quotes to an empty text, a lone comment, a
    // date that does not exist (31 February) and calls with too few arguments. In the last entry
    // the first insert is valid and the second repeats its key, so the text as a whole must fail.
    const char* statements[] = {
        "selec 1 from dual",
        "select from",
        "select * from app.nao_existe",
        "select \"Nao Existe\" from dual",
        "select 'unterminated from dual",
        "select (1 from dual",
        ")))",
        "",
        "   -- only a comment",
        "BEGIN APP.PKG.NAO_EXISTE(1); END;",
        "BEGIN APP.PKG.INSERE(1)",
        "select TO_DATE('31/02/2026', 'DD/MM/YYYY') from dual",
        "select TO_DATE('xx', 'DD/MM/YYYY') from dual",
        "select decode(1) from dual",
        "select substr('abc') from dual",
        "insert into app.empresa (codigo_empresa) values (1); insert into app.empresa "
        "(codigo_empresa) values (1)",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // errorOf() gives the message of the error thrown, or "<no error>" if the statement ran,
        // so both that marker and an empty message count as failures.
        const QString message = errorOf([&] { server.rows(QString::fromUtf8(sql)); });
        EXPECT_NE(message, QStringLiteral("<no error>"));
        EXPECT_FALSE(message.isEmpty());
    }
    // Both servers' messages mapped to Oracle's.
    EXPECT_TRUE(errorOf([&] {
                    server.rows(QStringLiteral("select * from app.nao_existe"));
                }).startsWith(QStringLiteral("ORA-00942")));
    // The call is written in lower case but the message names the procedure in upper case, as
    // Oracle folds unquoted names.
    EXPECT_TRUE(errorOf([&] {
                    server.exec(QStringLiteral("BEGIN app.pkg.nao_existe; END;"));
                }).contains(QStringLiteral("APP.PKG.NAO_EXISTE")));
    // The connection still works afterwards.
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{"1"});
}

// Names and indexes are checked at each level: parameter, field and database alias. An unknown one
// must throw and not return an empty default.
TEST_P(DbErrors, UnknownNamesGiveErrors) {
    ScratchServer server(GetParam());
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select :a x from dual")});
    EXPECT_THROW(q.paramByName(QStringLiteral("b")), db::Error);
    // The text has a single parameter, so 0 is the only valid index.
    EXPECT_THROW(q.param(3), db::Error);
    q.paramByName(QStringLiteral("A")).setAsInteger(1);
    q.open();
    EXPECT_THROW(q.fieldByName(QStringLiteral("y")), db::Error);
    // x is field 0 and the only one, so index 1 is just past the end.
    EXPECT_THROW(q.field(1), db::Error);
    db::Query lost;
    // Setting an unknown alias is accepted; the error comes when open() has to find the database.
    lost.setDatabaseName(QStringLiteral("nowhere"));
    lost.setSql({QStringLiteral("select 1 from dual")});
    EXPECT_THROW(lost.open(), db::Error);
}

// Checks three units that must take effect as a whole or not at all: a block, a single statement
// that inserts several rows, and a text with several statements. Counting rows after each failure
// shows whether anything was left behind.
TEST_P(DbErrors, FailingStatementOrBlockLeavesDataUnchanged) {
    ScratchServer server(GetParam());
    // The one company that must survive. Its key 1 is also what the later inserts collide with.
    server.exec(
        QStringLiteral("INSERT INTO APP.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'a')"));
    // By the time FALHA raises its error, the block has inserted a movement and deleted the
    // company. Both changes have to be undone, which leaves one company and no movement.
    EXPECT_THROW(server.exec(QStringLiteral("BEGIN\n  APP.PKG.INSERE(1);\n  DELETE APP.EMPRESA;\n"
                                            "  APP.PKG.FALHA;\nEND;")),
                 db::Error);
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.empresa")), QStringList{"1"});
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.movimento")), QStringList{"0"});
    // The select supplies key 2 and then key 1, which is taken. The row with key 2 must not stay,
    // so the count is still 1.
    EXPECT_THROW(server.exec(QStringLiteral("INSERT INTO APP.EMPRESA (CODIGO_EMPRESA) "
                                            "SELECT 2 FROM DUAL UNION ALL SELECT 1 FROM DUAL")),
                 db::Error);
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.empresa")), QStringList{"1"});
    // Several statements in one text are undone together.
    EXPECT_THROW(server.exec(QStringLiteral("INSERT INTO APP.EMPRESA (CODIGO_EMPRESA) VALUES (3);"
                                            "INSERT INTO APP.EMPRESA (CODIGO_EMPRESA) VALUES (1)")),
                 db::Error);
    // Key 3 was free, so its insert would have succeeded alone; the count shows that it went with
    // the failed one.
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.empresa")), QStringList{"1"});
}

TEST_P(DbErrors, SetRoleNeverShowsThePassword) {
    ScratchServer server(GetParam());
    // An unusual word, so finding it in a message can only mean that the password was copied
    // there.
    const QString wrong = QStringLiteral("WrongPass99");
    // Three spellings of the same wrong login: a bare password, one followed by a stray word that
    // breaks the syntax, and one in quotes with lower-case keywords. A message that quotes the
    // statement, as syntax errors often do, would reveal it.
    for (const QString& sql :
         {QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY ") + wrong,
          QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY ") + wrong + QStringLiteral(" x"),
          QStringLiteral("set role app_role identified by \"") + wrong + QStringLiteral("\"")}) {
        const QString message = errorOf([&] { server.exec(sql); });
        // Needed because the text "<no error>" does not contain the password either and would
        // satisfy the next check.
        EXPECT_NE(message, QStringLiteral("<no error>"));
        EXPECT_FALSE(message.contains(wrong)) << qPrintable(message);
    }
    // The right password is accepted, so the refusals above come from the password or the syntax
    // and not from the role statement as such.
    EXPECT_NO_THROW(server.exec(QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY s3cret")));
}

// Tries to open a database with parameters that cannot work, each wrong in one way, and expects a
// message that names the cause. It concerns server directories, which only the embedded server
// has, hence a plain TEST.
TEST(DbErrorsEmbedded, BadServerDirectoryOrLoginIsRefused) {
    dbtest::TestServer::instance();
    // Removed with its contents when the test ends, so the files made here need no cleanup.
    QTemporaryDir dir;
    QFile corrupt(dir.filePath(QStringLiteral("app.db")));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // A SQLite file starts with a fixed header text, so 4096 letters x can never pass for one.
    corrupt.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out; before that, the server could find an empty file.
    corrupt.close();
    QFile plainFile(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QString provisioned = dir.filePath(QStringLiteral("server"));
    QDir().mkdir(provisioned);
    // A working server directory, used for the wrong login: all else is right there, so only the
    // user name can be the reason for the refusal.
    dbtest::provisionTestServer(provisioned);
    const struct {
        const char* name;
        QString server;
        QString user;
        const char* expected;
    } cases[] = {
        {"corrupt schema file", dir.path(), QStringLiteral("scott"), "not a database"},
        {"missing parent", dir.filePath(QStringLiteral("a/b/c")), QStringLiteral("scott"),
         "does not exist"},
        {"a file, not a directory", plainFile.fileName(), QStringLiteral("scott"),
         "not a directory"},
        {"no server name", QString(), QStringLiteral("scott"), "ORA-12162"},
        {"wrong login", provisioned, QStringLiteral("nobody"), "ORA-01017"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so nothing carries over from the previous failure.
        db::Database database(QStringLiteral("bad"));
        database.setParams(db::ParamList({QStringLiteral("SERVER NAME=") + c.server,
                                          QStringLiteral("USER NAME=") + c.user,
                                          QStringLiteral("PASSWORD=tiger")}));
        const QString message = errorOf([&] { database.open(); });
        // Only a part of the message is compared, as the rest may hold a path that changes from
        // run to run.
        EXPECT_TRUE(message.contains(QLatin1String(c.expected))) << qPrintable(message);
        // A failed open() must not leave the database looking connected.
        EXPECT_FALSE(database.connected());
    }
}

}  // namespace

namespace {

// Random token soups from the dialect's vocabulary: each either gives rows or a db::Error with
// the server's code.
TEST_P(DbErrors, RandomStatementsGiveAResultOrACodedError) {
    dbtest::ScratchServer server(GetParam());
    // Mostly valid pieces of the dialect, so that a good share of the statements gets past the
    // first word. The "--c" entry carries its own line break; without it the comment would swallow
    // the rest of the statement. :p and :1 bring in parameters.
    const char* const vocabulary[] = {"SELECT",
                                      "FROM",
                                      "DUAL",
                                      "(",
                                      ")",
                                      ",",
                                      "||",
                                      "DECODE",
                                      "NVL",
                                      "CASE",
                                      "WHEN",
                                      "THEN",
                                      "ELSE",
                                      "END",
                                      "ORDER",
                                      "BY",
                                      "DESC",
                                      "NULLS",
                                      "'a'",
                                      "''",
                                      "1",
                                      "2.5",
                                      ":p",
                                      ":1",
                                      "USER",
                                      "SYSDATE",
                                      "TO_DATE",
                                      "DATE",
                                      "BEGIN",
                                      ";",
                                      "/",
                                      "*",
                                      "+",
                                      "-",
                                      "APP.PKG.DOBRO",
                                      "APP.PKG.GET_EMPRESA",
                                      ".",
                                      "\"Q\"",
                                      "--c\n",
                                      "/*c*/",
                                      "SET",
                                      "ROLE",
                                      "IDENTIFIED",
                                      "DELETE",
                                      "WHERE",
                                      ">=",
                                      "'72'",
                                      "=",
                                      "AND",
                                      "OR",
                                      "NOT",
                                      "IS",
                                      "NULL",
                                      "LIKE",
                                      "APP.EMPRESA",
                                      "x",
                                      "SUBSTR",
                                      "ROUND",
                                      "UPPER",
                                      "OVER",
                                      "PARTITION",
                                      "UNION",
                                      "ALL",
                                      "IN"};
    const int size = static_cast<int>(std::size(vocabulary));
    // A fixed start value gives the same 1500 statements on each run, so a failure can be
    // repeated.
    quint32 seed = 12345;
    auto random = [&seed](int n) {
        // Unsigned arithmetic wraps at 32 bits, which this kind of generator relies on; a signed
        // type would overflow with undefined behaviour. The lowest bits of such a sequence repeat
        // quickly, so they are shifted away before the remainder is taken. The result lies in 0 to
        // n - 1, and n must not be zero.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
    };
    // An Oracle-style message ("ORA-01861: ...", "PLS-00103: ...") carries its number as the code.
    static const QRegularExpression oracleCode(QStringLiteral("^(ORA|PLS)-(\\d{5}): "));
    int ran = 0, refused = 0;
    for (int i = 0; i < 1500; ++i) {
        QStringList words;
        // Half of the statements are given a sensible start, which raises the chance that some of
        // them run.
        if (i % 2 == 0) words << QStringLiteral("SELECT");
        // From 1 to 20 words, so the text is never empty.
        const int length = 1 + random(20);
        for (int k = 0; k < length; ++k) words << QString::fromUtf8(vocabulary[random(size)]);
        const QString sql = words.join(QLatin1Char(' '));
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({sql});
        // Each parameter gets a value, so a statement is not refused just because one was left
        // unset. The count comes from the text and is often zero.
        for (int p = 0; p < q.paramCount(); ++p) q.param(p).setAsString(QStringLiteral("v"));
        try {
            q.open();
            // Reached only when open() did not throw, so each statement is counted exactly once,
            // as ran or as refused. An exception of another type is not caught here and fails the
            // test.
            ++ran;
        } catch (const db::Error& e) {
            // The server's code and message, never an error without either.
            EXPECT_FALSE(e.message().isEmpty()) << qPrintable(sql);
            EXPECT_NE(e.code(), 0) << qPrintable(sql) << ": " << qPrintable(e.message());
            const QRegularExpressionMatch match = oracleCode.match(e.message());
            if (match.hasMatch()) {
                // The code is the number without its leading zeros: "ORA-01861: ..." has to come
                // with 1861. A message without such a prefix only needs a code other than zero.
                EXPECT_EQ(e.code(), match.captured(2).toInt()) << qPrintable(e.message());
            }
            ++refused;
        }
    }
    // The vocabulary makes both outcomes: a driver that refused everything would fail here.
    EXPECT_GT(ran, 0);
    // The other half: if nothing were refused, the checks in the catch block would never have run.
    EXPECT_GT(refused, 0);
    // After 1500 statements, many of them broken, the same connection must still answer.
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{"1"});
}

}  // namespace

// Applies to the DbErrors tests written with TEST_P; the embedded-only test above belongs to
// another suite and runs once.
INSTANTIATE_TEST_SUITE_P(Servers, DbErrors,
                         ::testing::Values(dbtest::Server::Embedded, dbtest::Server::Postgres),
                         [](const auto& info) { return dbtest::serverName(info.param); });
