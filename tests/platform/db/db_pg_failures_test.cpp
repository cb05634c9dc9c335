// Failures a PostgreSQL server brings: unreachable, refused login, a connection lost in the
// middle of a stream, a statement timeout. Each is a clear Oracle-style error, leaves no
// connection or data set open, and the next connection works.
#include <gtest/gtest.h>

#include "pg_cluster.h"
#include "test_server.h"

namespace {

using dbtest::errorOf;

db::ParamList login(const QString& server, const QString& user, const QString& password) {
    return db::ParamList({QStringLiteral("SERVER NAME=") + server,
                          QStringLiteral("USER NAME=") + user,
                          QStringLiteral("PASSWORD=") + password});
}

class DbPostgresFailures : public ::testing::Test {
protected:
    dbtest::ScratchServer server{dbtest::Server::Postgres};

    QString serverName() const { return server.params().value(QStringLiteral("SERVER NAME")); }
    // Ends every backend of the login SCOTT, as an administrator or a crash would.
    void dropConnections() {
        server.define(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                           "WHERE usename = 'SCOTT'"));
    }
};

TEST_F(DbPostgresFailures, RefusedOrUnreachableServerIsAClearErrorWithoutThePassword) {
    const QString password = QStringLiteral("Segredo#42");
    const QString socket = testsupport::PgCluster::shared().socketDir();
    const struct {
        const char* name;
        QString server;
        QString user;
        QString password;
        const char* expected;
    } cases[] = {
        {"wrong password", serverName(), QStringLiteral("scott"), password, "ORA-01017"},
        {"unknown login", serverName(), QStringLiteral("nobody"), password, "ORA-01017"},
        {"no server listening", QStringLiteral("postgresql:///x?host=/nonexistent/dir"),
         QStringLiteral("scott"), password, "ORA-12541"},
        {"password in the URI",
         QStringLiteral("postgresql://scott:%1@/nowhere_db?host=%2").arg(password, socket),
         QString(), QString(), "ORA-01017"},
        {"unknown database", QStringLiteral("postgresql:///no_such_db?host=%1").arg(socket),
         QStringLiteral("scott"), QStringLiteral("tiger"), "ORA-12154"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::Database database(QStringLiteral("bad"));
        database.setParams(login(c.server, c.user, c.password));
        const QString message = errorOf([&] { database.open(); });
        EXPECT_TRUE(message.startsWith(QLatin1String(c.expected))) << qPrintable(message);
        EXPECT_FALSE(message.contains(password)) << qPrintable(message);
        EXPECT_FALSE(database.connected());
    }
    // The right login still works.
    EXPECT_EQ(server.rows(QStringLiteral("select user from dual")), QStringList{"SCOTT"});
}

TEST_F(DbPostgresFailures, ConnectionLostWhileStreamingIsOra03113AndTheNextStatementLogsInAgain) {
    db::Query kept;  // its rows are read at open
    kept.setDatabaseName(QStringLiteral("Data_Base"));
    kept.setSql({QStringLiteral("SELECT n FROM generate_series(1, 3) n ORDER BY n")});
    kept.open();
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setUniDirectional(true);
    q.setSql({QStringLiteral("SELECT n FROM generate_series(1, 2000000) n")});
    q.open();
    ASSERT_FALSE(q.eof());
    dropConnections();
    const QString message = errorOf([&] {
        for (int i = 0; i < 2000000 && !q.eof(); ++i) q.next();
    });
    EXPECT_TRUE(message.startsWith(QLatin1String("ORA-03113"))) << qPrintable(message);
    // The database had opened its connection by itself: the next statement logs in again. Kept
    // rows stay readable; the failed stream opens again on the new connection.
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{"1"});
    EXPECT_TRUE(server.database().connected());
    ASSERT_TRUE(kept.active());
    QStringList keptRows;
    for (kept.first(); !kept.eof(); kept.next()) keptRows << kept.field(0).asString();
    EXPECT_EQ(keptRows, (QStringList{"1", "2", "3"}));
    q.close();
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(DbPostgresFailures, AnAttachedConnectionThatWasLostFailsUntilTheHostAttachesAnother) {
    const db::Handle host = db::Session::defaultSession().open(server.params());
    db::Database attached(QStringLiteral("Host_Attached"));
    attached.attach(host);
    const auto value = [] {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Host_Attached"));
        q.setSql({QStringLiteral("select 5 from dual")});
        q.open();
        return q.field(0).asInteger();
    };
    EXPECT_EQ(value(), 5);
    dropConnections();
    // The host's connection is the host's to restore: each statement fails the same way.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(errorOf(value).startsWith(QLatin1String("ORA-03113"))) << i;
    EXPECT_TRUE(attached.attached());
    const db::Handle again = db::Session::defaultSession().open(server.params());
    attached.attach(again);
    EXPECT_EQ(value(), 5);
    attached.close();
    db::Session::defaultSession().close(host);
    db::Session::defaultSession().close(again);
}

TEST_F(DbPostgresFailures, StatementTimeoutIsOra01013AndTheConnectionGoesOn) {
    server.define(QStringLiteral("ALTER ROLE \"SCOTT\" SET statement_timeout = '200ms'"));
    const QString message =
        errorOf([&] { server.rows(QStringLiteral("SELECT pg_sleep(5) FROM DUAL")); });
    server.define(QStringLiteral("ALTER ROLE \"SCOTT\" RESET statement_timeout"));
    EXPECT_TRUE(message.startsWith(QLatin1String("ORA-01013"))) << qPrintable(message);
    EXPECT_EQ(server.rows(QStringLiteral("select 2 from dual")), QStringList{"2"});
}

TEST_F(DbPostgresFailures, StatementsInterleaveOnOneConnection) {
    // A data set that streams keeps its rows when another statement runs in between.
    db::Query outer;
    outer.setDatabaseName(QStringLiteral("Data_Base"));
    outer.setUniDirectional(true);
    outer.setSql({QStringLiteral("SELECT n FROM generate_series(1, 5) n ORDER BY n")});
    outer.open();
    QStringList seen;
    for (; !outer.eof(); outer.next()) {
        seen << outer.field(0).asString();
        EXPECT_EQ(server.rows(QStringLiteral("select :x * 2 from dual")
                                  .replace(QStringLiteral(":x"), outer.field(0).asString())),
                  QStringList{QString::number(outer.field(0).asInteger() * 2)});
    }
    EXPECT_EQ(seen, (QStringList{"1", "2", "3", "4", "5"}));
    // A stream closed early leaves the connection ready.
    outer.open();
    outer.close();
    EXPECT_EQ(server.rows(QStringLiteral("select 3 from dual")), QStringList{"3"});
}

}  // namespace

namespace {

// Two connections to one PostgreSQL server: each has its own session table rows and its own
// current company, as two ERP hosts need.
TEST(DbPostgresSessions, SessionStateBelongsToItsConnection) {
    dbtest::ScratchServer server(dbtest::Server::Postgres);
    server.exec(QStringLiteral("insert into app.privada (name, c_value) values ('a', 'x')"));
    server.exec(QStringLiteral("BEGIN INSERT INTO App . Privada (name) VALUES ('b'); "
                               "APP.PKG.SET_EMPRESA(:e); END;")
                    .replace(QStringLiteral(":e"), QStringLiteral("7")));
    EXPECT_EQ(server.rows(QStringLiteral("select app.privada.name from app.privada order by 1")),
              QStringList({"a", "b"}));
    EXPECT_EQ(server.rows(QStringLiteral("select APP.PKG.GET_EMPRESA e from dual")),
              QStringList{"7"});

    const db::Handle other = db::Session::defaultSession().open(server.params());
    {
        db::Database otherDb(QStringLiteral("other_session"));
        otherDb.attach(other);
        db::Query query;
        query.setDatabaseName(QStringLiteral("other_session"));
        query.setSql(
            {QStringLiteral("select count(*), nvl(APP.PKG.GET_EMPRESA, -1) from app.privada")});
        query.open();
        EXPECT_EQ(query.field(0).asInteger(), 0);
        EXPECT_EQ(query.field(1).asInteger(), -1);
        query.close();
        otherDb.close();
    }
    db::Session::defaultSession().close(other);
    server.exec(QStringLiteral("delete app.privada where name = 'a'"));
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.privada")), QStringList{"1"});
    // A new connection starts without rows and without a company.
    server.database().close();
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.privada")), QStringList{"0"});
    EXPECT_EQ(server.rows(QStringLiteral("select APP.PKG.GET_EMPRESA e from dual")),
              QStringList{""});
}

}  // namespace
