// The engine's census of open data sets and its test-only statement fault switch.
#include <gtest/gtest.h>

#include "db/census.h"
#include "db/fault_injection.h"
#include "test_server.h"

namespace {

using dbtest::ScratchServer;

struct FaultReset {
    ~FaultReset() { db::faults::reset(); }
};

std::unique_ptr<db::Query> query(const QString& sql) {
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->sql() << sql;
    return q;
}

TEST(DbCensus, CountsQueriesFromOpenToCloseOnEveryPath) {
    ScratchServer server;
    const int before = db::openDataSetCount();
    auto a = query(QStringLiteral("SELECT 1 AS UM FROM DUAL"));
    auto b = query(QStringLiteral("SELECT 2 AS DOIS FROM DUAL"));
    a->open();
    b->setUniDirectional(true);
    b->open();
    EXPECT_EQ(db::openDataSetCount(), before + 2);
    EXPECT_EQ(db::openDataSets().mid(db::openDataSets().size() - 2),
              QStringList({QStringLiteral("SELECT 1 AS UM FROM DUAL"),
                           QStringLiteral("SELECT 2 AS DOIS FROM DUAL")}));
    a->close();
    EXPECT_EQ(db::openDataSetCount(), before + 1);
    b.reset();  // destroyed while open
    EXPECT_EQ(db::openDataSetCount(), before);

    // A statement that fails opens nothing; the database's close closes its data sets.
    auto bad = query(QStringLiteral("SELECT NO_SUCH_COLUMN FROM DUAL"));
    EXPECT_THROW(bad->open(), db::Error);
    a->open();
    server.database().close();
    EXPECT_FALSE(a->active());
    EXPECT_EQ(db::openDataSetCount(), before);
}

TEST(DbFaults, TheNthStatementFailsOnceWithTheServerError) {
    ScratchServer server;
    FaultReset guard;
    auto q = query(QStringLiteral("SELECT 1 AS UM FROM DUAL"));
    db::faults::recordStatements(true);
    db::faults::failStatement(2);
    EXPECT_TRUE(db::faults::armed());
    q->open();
    q->close();
    // The second statement, an ExecSQL, fails before it reaches the driver: nothing inserted.
    EXPECT_EQ(
        dbtest::errorOf([&] { server.exec(QStringLiteral("BEGIN APP.PKG.INSERE(7); END;")); }),
        QStringLiteral("ORA-03113: end-of-file on communication channel"));
    EXPECT_FALSE(db::faults::armed());
    // Once only: the same prepared statement runs again, and nothing is left open.
    const int open = db::openDataSetCount();
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("UM")).asInteger(), 1);
    q->close();
    EXPECT_EQ(db::openDataSetCount(), open);
    EXPECT_EQ(db::faults::executedStatements(), 3);
    const QStringList log = db::faults::statementLog();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("BEGIN APP.PKG.INSERE")));

    // A failed open leaves the query closed and reusable; a message of one's own is raised.
    db::faults::failStatement(1, QStringLiteral("ORA-00028: your session has been killed"));
    EXPECT_EQ(dbtest::errorOf([&] { q->open(); }),
              QStringLiteral("ORA-00028: your session has been killed"));
    EXPECT_FALSE(q->active());
    EXPECT_EQ(db::openDataSetCount(), open);
    q->open();
    EXPECT_TRUE(q->active());

    db::faults::reset();
    EXPECT_EQ(db::faults::executedStatements(), 0);
    EXPECT_TRUE(db::faults::statementLog().isEmpty());
}

// An action armed before the Nth statement runs once, just before it; the statement then runs,
// unless the action throws, and its error is the statement's.
TEST(DbFaults, AnActionRunsOnceBeforeTheNthStatement) {
    ScratchServer server;
    FaultReset guard;
    auto q = query(QStringLiteral("SELECT 1 AS UM FROM DUAL"));
    int ranBefore = -1;
    db::faults::beforeStatement(2, [&] { ranBefore = db::faults::executedStatements(); });
    EXPECT_TRUE(db::faults::armed());
    for (int i = 0; i < 3; ++i) {
        q->open();
        q->close();
    }
    EXPECT_EQ(ranBefore, 2);
    EXPECT_FALSE(db::faults::armed());

    db::faults::beforeStatement(
        1, [] { throw db::Error(QStringLiteral("ORA-01089: immediate shutdown in progress")); });
    EXPECT_EQ(dbtest::errorOf([&] { q->open(); }),
              QStringLiteral("ORA-01089: immediate shutdown in progress"));
    EXPECT_FALSE(q->active());
    q->open();
    EXPECT_TRUE(q->active());
}

}  // namespace
