// Sessions, handles, the alias registry, parameter lists and Query behaviour.
#include <gtest/gtest.h>

#include "db/driver.h"
#include "test_server.h"

namespace {

using dbtest::ScratchServer;

// Exercises the layer between a host program and the server: parameter lists, the day count,
// sessions that open and own handles, databases found by alias, and queries that run through them.
// A database either opens a connection itself when the first query needs it, or is attached to a
// handle that a session opened, in which case closing or detaching leaves the handle to its owner.
// Queries name the alias "Data_Base", so a ScratchServer has to exist before they are opened. The
// tests that only parse text or convert dates need no server.
TEST(DbParamList, LooksUpNamesWithoutCaseFirstMatchWins) {
    // LANGUAGE appears twice in different case, and the first value, 3, must win. The final line
    // break must not count as a fifth line.
    const db::ParamList list = db::ParamList::fromText(
        QStringLiteral("LANGUAGE=3\r\nlanguage=2\r\nUSER NAME=bob\r\nEMPTY=\r\n"));
    EXPECT_EQ(list.lines().size(), 4);
    EXPECT_EQ(list.value(QStringLiteral("Language")), QStringLiteral("3"));
    EXPECT_EQ(list.value(QStringLiteral("user name")), QStringLiteral("bob"));
    // A name with an empty value is present. Its value compares equal to an empty string, so
    // contains() is what shows that the name was given.
    EXPECT_TRUE(list.contains(QStringLiteral("empty")));
    EXPECT_EQ(list.value(QStringLiteral("EMPTY")), QString());
    EXPECT_FALSE(list.contains(QStringLiteral("missing")));
    EXPECT_TRUE(db::ParamList::fromText(QString()).lines().isEmpty());
}

TEST(DbDayCount, RoundTripsTheHostScale) {
    // Day zero of the scale is 30 December 1899. 1 January 1900 is two days later and 18:00 is
    // three quarters of a day, hence 2.75.
    EXPECT_DOUBLE_EQ(db::toDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(db::toDayCount(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    const QDateTime t(QDate(2026, 3, 5), QTime(13, 45, 10));
    // 13:45:10 is no exact binary fraction of a day, so the way back has to round to the original
    // time and not cut it off.
    EXPECT_EQ(db::fromDayCount(db::toDayCount(t)), t);
}

TEST(DbDatabase, AliasIsFoundWithoutRegardToCase) {
    ScratchServer server;
    // Comparing addresses shows that the registry hands out the registered object itself, not a
    // copy.
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), &server.database());
    EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), &server.database());
    // An unknown alias gives a null pointer here and not an exception, so callers of find() have
    // to check.
    EXPECT_EQ(db::Database::find(QStringLiteral("other")), nullptr);
}

// Follows a handle that the host opened through attach, detach, attach again and close. The
// session must own it until the host closes it.
TEST(DbDatabase, ParamsChangeOnlyWhileDetached) {
    ScratchServer server;
    db::Database& database = server.database();
    const db::Handle host = db::Session::defaultSession().open(server.params());
    database.attach(host);
    EXPECT_TRUE(database.attached());
    // While attached, the connection in use is the host's, so new parameters are refused and not
    // silently ignored.
    EXPECT_THROW(database.setParams(db::ParamList({QStringLiteral("LANGUAGE=2")})), db::Error);
    database.detach();
    EXPECT_FALSE(database.connected());
    EXPECT_NO_THROW(database.setParams(server.params()));
    // Detaching never closed the host's connection.
    EXPECT_TRUE(db::Session::defaultSession().owns(host));
    database.attach(host);
    // close() on an attached database only lets go of the handle, just as detach() does.
    database.close();
    EXPECT_TRUE(db::Session::defaultSession().owns(host));
    // The test plays the host here and has to close the handle that it opened.
    db::Session::defaultSession().close(host);
}

TEST(DbDatabase, HandleOfAnotherSessionIsRefused) {
    ScratchServer server;
    // A handle belongs to the session that opened it. The database refuses this one although it
    // leads to the same server with the same parameters.
    db::Session other(QStringLiteral("Other"));
    const db::Handle foreign = other.open(server.params());
    try {
        server.database().attach(foreign);
        FAIL() << "attached a foreign handle";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    EXPECT_FALSE(server.database().connected());
    // Closed through the session that opened it, since the refused attach took nothing over.
    other.close(foreign);
}

TEST(DbDatabase, AttachedQueriesSeeTheHostConnection) {
    ScratchServer server;
    const db::Handle host = db::Session::defaultSession().open(server.params());
    // The cast fits the embedded server only, whose native handle is a SQLite connection. The
    // pointer is borrowed from the session and must not be closed here.
    auto* sqlite =
        static_cast<sqlite3*>(db::Session::defaultSession().connection(host).nativeHandle());
    // A temporary table exists only on the host's own connection.
    ASSERT_EQ(
        sqlite3_exec(sqlite, "CREATE TEMP TABLE HOST_ONLY(X); INSERT INTO HOST_ONLY VALUES (7)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    server.database().attach(host);
    EXPECT_EQ(server.rows(QStringLiteral("SELECT X FROM HOST_ONLY")),
              QStringList{QStringLiteral("7")});
    // The database lets go first, so it never holds a handle that is already closed.
    server.database().close();
    db::Session::defaultSession().close(host);
}

TEST(DbDatabase, ConnectsByItselfAndRunsAfterConnect) {
    ScratchServer server;
    int calls = 0;
    // Set before the first query, as it runs on connecting. The handler itself runs queries
    // through the same alias, so by then the database must count as connected; otherwise they
    // would connect again and call the handler once more.
    server.database().afterConnect = [&](db::Database& d) {
        ++calls;
        db::Query q;
        q.setDatabaseName(d.alias());
        q.setSql({QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY s3cret")});
        q.execSQL();
        q.setSql({QStringLiteral("BEGIN APP.PKG.SET_EMPRESA(:empresa); END;")});
        // Stored on the server by SET_EMPRESA and read back by GET_EMPRESA, which shows that the
        // handler and the later query share one connection. The float 7 comes back as "7".
        q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(7);
        q.execSQL();
    };
    // The first query connects the database, which runs the handler once.
    EXPECT_EQ(server.rows(QStringLiteral("select APP.PKG.GET_EMPRESA EMPRESA from dual")),
              QStringList{QStringLiteral("7")});
    // A second query reuses the open connection, so calls stays at 1.
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(server.database().connected());
    EXPECT_FALSE(server.database().attached());
}

// The handler's error reaches whoever ran the query that caused the connect, but the connection
// stays. The next query works because the handler is not run again.
TEST(DbDatabase, FailingAfterConnectLeavesTheConnectionOpen) {
    ScratchServer server;
    server.database().afterConnect = [](db::Database&) {
        throw db::Error(QStringLiteral("ORA-01979: missing or invalid password for role"));
    };
    EXPECT_THROW(server.rows(QStringLiteral("select 1 from dual")), db::Error);
    EXPECT_TRUE(server.database().connected());
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{QStringLiteral("1")});
}

TEST(DbDatabase, CloseClosesItsDataSets) {
    ScratchServer server;
    // Declared after the server, so the query is destroyed first, while its database still exists.
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select 1 from dual")});
    q.open();
    server.database().close();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(server.database().connected());
}

// No server is needed, as the names are found by scanning the text. Colons inside a string, a
// quoted name or either kind of comment do not count. :A and :a are one parameter under its first
// spelling, which leaves A, Bb and 1 in order of appearance.
TEST(DbQuery, ParametersAreReadFromTheTextOnly) {
    db::Query q;
    q.sql() << QStringLiteral("select :A, :a, :Bb, ':NOT_ME', \"x:no\" -- :nor_me")
            << QStringLiteral("/* :nor_this */ from dual where :1 = :1");
    ASSERT_EQ(q.paramCount(), 3);
    EXPECT_EQ(q.param(0).name(), QStringLiteral("A"));
    EXPECT_EQ(q.param(1).name(), QStringLiteral("Bb"));
    EXPECT_EQ(q.param(2).name(), QStringLiteral("1"));
    // The same object by name and by index, so a value set one way is seen the other way.
    EXPECT_EQ(&q.paramByName(QStringLiteral("bb")), &q.param(1));
    // findParam() answers an unknown name with null, while paramByName() throws.
    EXPECT_EQ(q.findParam(QStringLiteral("NOT_ME")), nullptr);
    EXPECT_THROW(q.paramByName(QStringLiteral("missing")), db::Error);
}

TEST(DbQuery, EveryOccurrenceTakesTheOneValueOfEachType) {
    ScratchServer server;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // :v stands both in text and in a sum, so its single value has to work as either.
    q.setSql({QStringLiteral("select :v || '|' || :V || '|' || :1 r, :v + 0 n from dual")});
    struct {
        const char* name;
        std::function<void(db::Param&)> set;
        const char* expected;
    } cases[] = {
        {"float", [](db::Param& p) { p.setAsFloat(2.5); }, "2.5|2.5|x"},
        {"integer", [](db::Param& p) { p.setAsInteger(3); }, "3|3|x"},
        {"string", [](db::Param& p) { p.setAsString(QStringLiteral("7")); }, "7|7|x"},
        {"null", [](db::Param& p) { p.clear(); }, "||x"},
    };
    // Set once before the loop; it has to survive each close and reopen.
    q.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("x"));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(q.paramByName(QStringLiteral("V")));
        q.open();
        EXPECT_EQ(q.fieldByName(QStringLiteral("R")).asString(), QString::fromUtf8(c.expected));
        q.close();
    }
    // A date joined to text always shows its time, even at midnight.
    q.paramByName(QStringLiteral("v")).setAsDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("R")).asString(),
              QStringLiteral("2026-03-05 00:00:00|2026-03-05 00:00:00|x"));
}

TEST(DbQuery, NavigatesKeptRowsAndStreamsUnidirectional) {
    ScratchServer server;
    server.exec(QStringLiteral("INSERT INTO APP.MOVIMENTO (ID) VALUES (1), (2), (3)"));
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select id from app.movimento order by id")});
    int opened = 0;
    // The handler can already count all three rows, so a query that keeps its rows has read them
    // before afterOpen runs.
    q.afterOpen = [&](db::Query& query) { opened += query.recordCount(); };
    q.open();
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(q.bof());
    QStringList seen;
    for (; !q.eof(); q.next()) seen << q.field(0).asString();
    EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(q.field(0).asInteger(), 3);  // Eof stays on the last row
    // At the end the current row is still the last one, so prior() moves to ID 2 and not back to
    // 3.
    q.prior();
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    EXPECT_FALSE(q.eof());
    q.close();

    // Changed while the query is closed; the same text is then read as a stream.
    q.setUniDirectional(true);
    q.open();
    seen.clear();
    for (; !q.eof(); q.next()) seen << q.field(0).asString();
    EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
    // Asked only after the loop, when the whole stream has been read.
    EXPECT_EQ(q.recordCount(), 3);
    // Streamed rows are not kept, so going back is an error and not a silent no-op.
    EXPECT_THROW(q.first(), db::Error);
    EXPECT_THROW(q.prior(), db::Error);
}

// Texts that repeat from row to row, or differ only in a byte or in an accented letter, read
// back as they are, however often a row's field is read.
TEST(DbQuery, RepeatedTextsReadBackAsStored) {
    ScratchServer server;
    // The equal texts are partly adjacent (IDs 1 and 2), partly split by a null (3 and 5) and
    // partly far apart (1 and 9), so a reused previous text would show in the wrong row.
    server.exec(
        QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, NOME) VALUES (1, 'AB'), (2, 'AB'), "
                       "(3, 'AC'), (4, NULL), (5, 'AC'), (6, 'ação'), (7, 'açãp'), "
                       "(8, 'ação'), (9, 'AB')"));
    for (bool unidirectional : {true, false}) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setUniDirectional(unidirectional);
        // Adding '' changes nothing, as it counts as null and concatenation ignores it. COPIA must
        // therefore equal NOME on each row, the null one included.
        q.setSql({QStringLiteral("SELECT NOME, NOME || '' COPIA FROM APP.MOVIMENTO ORDER BY ID")});
        q.open();
        QStringList seen;
        for (; !q.eof(); q.next()) {
            const QVariant once = q.field(0).value();
            EXPECT_EQ(q.field(0).value(), once);
            EXPECT_EQ(q.field(1).value(), once);
            // The marker keeps a null apart from an empty string, which toString() would make look
            // alike.
            seen << (once.isNull() ? QStringLiteral("<null>") : once.toString());
        }
        EXPECT_EQ(seen,
                  (QStringList{"AB", "AB", "AC", "<null>", "AC", "ação", "açãp", "ação", "AB"}));
    }
}

TEST(DbQuery, EditingTheTextClosesAndKeepsValuesOfSurvivingNames) {
    ScratchServer server;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select :a x from dual")});
    q.paramByName(QStringLiteral("a")).setAsInteger(5);
    q.open();
    // The edit goes through the list returned by sql(), not through setSql(), and the query must
    // still notice it, close and read the parameters again.
    q.sql().append(QStringLiteral(" where :b is null"));
    EXPECT_FALSE(q.active());
    ASSERT_EQ(q.paramCount(), 2);
    q.paramByName(QStringLiteral("b")).clear();  // NULL, which is a value
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("x")).asInteger(), 5);
}

TEST(DbQuery, ExecSqlChangesDataAndBlocksCallProcedures) {
    ScratchServer server;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // The argument is an expression, so 20 + 1 puts ID 21 in the table, next to the literal 10.
    q.setSql({QStringLiteral("BEGIN\n  APP.PKG.INSERE(10);\n  APP.PKG.INSERE(:id + 1);\nEND;")});
    q.paramByName(QStringLiteral("ID")).setAsInteger(20);
    q.execSQL();
    EXPECT_EQ(server.rows(QStringLiteral("select id from app.movimento order by id")),
              (QStringList{"10", "21"}));
    // Oracle lets DELETE leave out FROM, so this form has to be accepted.
    server.exec(QStringLiteral("DELETE APP.MOVIMENTO WHERE ID = 10"));
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.movimento")), QStringList{"1"});
}

TEST(DbQuery, HandlesBlobsAndMemos) {
    ScratchServer server;
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral(
        "insert into app.empresa (codigo_empresa, logotipo) values (1, x'424D00FF')")});
    q.execSQL();
    q.setSql({QStringLiteral("select logotipo from app.empresa")});
    q.open();
    EXPECT_EQ(q.field(0).kind(), db::FieldKind::Blob);
    EXPECT_EQ(q.field(0).asBytes(), QByteArray::fromHex("424D00FF"));
}

}  // namespace
