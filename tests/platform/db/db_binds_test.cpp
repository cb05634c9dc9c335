// Bound values: a name never given a value is ORA-01008 as on Oracle, a value the server cannot
// hold is an error, and integers keep every digit up to 64 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_server.h"

namespace {

using dbtest::errorOf;

// Each TEST_P body below runs once per server kind, and every run builds a new fixture with its
// own ScratchServer, so rows left by one test are not seen by the next.
class DbBinds : public ::testing::TestWithParam<dbtest::Server> {
protected:
    DbBinds() : server(GetParam()) {}
    // Runs `sql` through open() or execSQL() after `bind` set what it sets.
    QString run(const QString& sql, bool open, const std::function<void(db::Query&)>& bind) {
        // A new query for every call, so a value bound in one case cannot satisfy a name left
        // unbound in the next.
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({sql});
        // The bind callback runs inside errorOf together with the execution, so an error counts
        // whether the setter or the server raises it. A run that succeeds yields the text "<no
        // error>".
        return errorOf([&] {
            bind(q);
            open ? q.open() : q.execSQL();
        });
    }
    QStringList movements() {
        return server.rows(QStringLiteral("select id from app.movimento order by id"));
    }
    dbtest::ScratchServer server;
};

TEST_P(DbBinds, ANameNeverBoundIsOra01008) {
    // With `none` every name stays unbound. With `setA` only :a has a value, so the cases that
    // also use :b must report :B and not the first name they meet.
    auto none = [](db::Query&) {};
    auto setA = [](db::Query& q) { q.paramByName(QStringLiteral("a")).setAsInteger(1); };
    const struct {
        const char* form;
        const char* sql;
        bool open;
        std::function<void(db::Query&)> bind;
        // The name as the message shows it: upper case even where the SQL writes :a or :b.
        const char* missing;
    } cases[] = {
        {"named", "select :a x from dual", true, none, ":A"},
        {"numbered", "select :1 x from dual", true, none, ":1"},
        {"repeated name", "select :a x from dual where :A is null or :a = 1", true, none, ":A"},
        {"one of two", "select :a, :b from dual", true, setA, ":B"},
        {"in a subquery", "select (select :b from dual) from dual where :a = 1", true, setA, ":B"},
        {"ExecSQL", "insert into app.movimento (id) values (:b)", false, none, ":B"},
        {"ExecSQL, second statement",
         "insert into app.movimento (id) values (:a); insert into app.movimento (id) values (:b)",
         false, setA, ":B"},
        {"block step",
         "BEGIN DELETE APP.MOVIMENTO; INSERT INTO APP.MOVIMENTO (ID) VALUES (:b); END;", false,
         none, ":B"},
        {"procedure argument", "BEGIN APP.PKG.INSERE(1); APP.PKG.INSERE(:b + 1); END;", false, none,
         ":B"},
    };
    // Row 5 reveals partial execution. The block case deletes the whole table before its unbound
    // step, and the two-statement and procedure cases would first add row 1, so a check made too
    // late would change this list.
    server.exec(QStringLiteral("insert into app.movimento (id) values (5)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(run(QString::fromUtf8(c.sql), c.open, c.bind),
                  QStringLiteral("ORA-01008: not all variables bound (%1)")
                      .arg(QLatin1String(c.missing)));
        EXPECT_EQ(movements(), QStringList{"5"});  // nothing ran
    }
    // NULL is a value: cleared parameters run.
    EXPECT_EQ(run(QStringLiteral("select :a x from dual"), true,
                  [](db::Query& q) { q.paramByName(QStringLiteral("a")).clear(); }),
              QStringLiteral("<no error>"));
}

TEST_P(DbBinds, ValuesTheServerCannotHoldAreRefused) {
    const double inf = std::numeric_limits<double>::infinity();
    // Qt's calendar has no year 0, so year -1 is the one just before year 1; with year 10000 the
    // two date cases lie just outside the range 1 to 9999.
    const struct {
        const char* name;
        std::function<void(db::Param&)> set;
        const char* error;
    } cases[] = {
        {"infinity", [&](db::Param& p) { p.setAsFloat(inf); }, "ORA-01426"},
        {"minus infinity", [&](db::Param& p) { p.setAsFloat(-inf); }, "ORA-01426"},
        {"not a number", [](db::Param& p) { p.setAsFloat(std::nan("")); }, "ORA-01426"},
        {"year 10000",
         [](db::Param& p) { p.setAsDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0))); },
         "ORA-01841"},
        {"year before 1",
         [](db::Param& p) { p.setAsDateTime(QDateTime(QDate(-1, 1, 1), QTime(0, 0))); },
         "ORA-01841"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each value goes through both paths, a query and an insert. In the insert, the one name
        // :v feeds two columns.
        for (bool open : {true, false}) {
            const QString message =
                run(open ? QStringLiteral("select :v from dual")
                         : QStringLiteral("insert into app.movimento (id, valor, data) "
                                          "values (1, :v, :v)"),
                    open, [&](db::Query& q) { c.set(q.paramByName(QStringLiteral("v"))); });
            // Only the ORA code at the start is compared; the rest of the message may vary.
            EXPECT_TRUE(message.startsWith(QLatin1String(c.error))) << qPrintable(message);
        }
        EXPECT_TRUE(movements().isEmpty());
    }
}

// A typed search word, bound or written as a quoted literal with its quotes doubled (as the
// search dialogs do), is one value on either server: it never changes the statement.
TEST_P(DbBinds, ASearchWordNeverChangesTheStatement) {
    // Also where the server reads a backslash as an escape by default: the driver's sessions
    // keep Oracle's literals.
    if (GetParam() == dbtest::Server::Postgres)
        server.define(QStringLiteral(
            "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = off', "
            "current_database()); END$$"));
    // Row 1 is the control: a condition widened by OR would return it as well, and an injected
    // DELETE would remove it.
    server.exec(QStringLiteral("insert into app.movimento (id, nome) values (1, 'a')"));
    const QString words[] = {
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("x\\' OR 1=1 --"),
        QStringLiteral("x\\"),
        QStringLiteral("'; DELETE FROM APP.MOVIMENTO; --"),
        QStringLiteral("%"),
        QStringLiteral(":1 $1 ? /* */"),
    };
    for (const QString& word : words) {
        SCOPED_TRACE(word.toStdString());
        // Doubling turns x' OR '1'='1 into x'' OR ''1''=''1, which inside the outer quotes reads
        // back as the original word.
        QString literal = word;
        literal.replace(u'\'', QStringLiteral("''"));
        server.exec(QStringLiteral("insert into app.movimento (id, nome) values (2, '") + literal +
                    QStringLiteral("')"));
        EXPECT_EQ(server.rows(QStringLiteral("select id from app.movimento where nome = '") +
                              literal + QStringLiteral("' order by id")),
                  QStringList{"2"});
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        // This looks up the row stored through the literal, now with the raw word bound and no
        // quotes doubled. Finding it, and reading back the same text, shows that both ways of
        // writing the word give one value.
        q.setSql({QStringLiteral("select id, nome from app.movimento where nome = :w")});
        q.paramByName(QStringLiteral("w")).setAsString(word);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.field(1).asString(), word);
        q.next();
        EXPECT_TRUE(q.eof());
        q.close();
        // Frees id 2 for the next word. The check that follows expects row 1 alone, so it also
        // catches a word that deleted or added anything else.
        server.exec(QStringLiteral("delete from app.movimento where id = 2"));
        EXPECT_EQ(movements(), QStringList{"1"});
    }
}

TEST_P(DbBinds, IntegersKeepEveryDigit) {
    // Besides the 64-bit limits, this tries 2^53 + 1 = 9007199254740993, the first positive
    // integer a double cannot hold: passing through one would give 9007199254740992.
    for (const qint64 v : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(),
                           (qint64(1) << 53) + 1, -((qint64(1) << 53) + 1)}) {
        SCOPED_TRACE(v);
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        // x returns the bound value as it is, while y sends it through arithmetic. Adding 0 cannot
        // overflow even at the limits, but it would expose a value handled as floating point.
        q.setSql({QStringLiteral("select :v x, :v + 0 y from dual")});
        q.paramByName(QStringLiteral("v")).setAsInteger(v);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), v);
        EXPECT_EQ(q.field(1).asInteger(), v);
        // The text form must show every digit too, with no exponent or rounding.
        EXPECT_EQ(q.field(1).asString(), QString::number(v));
    }
}

}  // namespace

// The last argument builds each test's name suffix from its server, so a failure names the server
// it happened on instead of an index.
INSTANTIATE_TEST_SUITE_P(Servers, DbBinds,
                         ::testing::Values(dbtest::Server::Embedded, dbtest::Server::Postgres),
                         [](const auto& info) { return dbtest::serverName(info.param); });
