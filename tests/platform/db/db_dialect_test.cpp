// Oracle semantics that show in results, run through the engine on a scratch server: the
// embedded server and PostgreSQL, from one table of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "test_server.h"

namespace {

// Runs SQL written in Oracle's dialect on a scratch server and checks the rows, error messages,
// field names and field kinds that come back. The test parameter picks the server, so the same
// test bodies run on the embedded server and on PostgreSQL, and onPostgres() selects the
// expectations that differ. The fixture's constructor builds the server, then SetUp adds the two
// companies and four movements from which many expected values are worked out. Statements go
// either through the server helper or through a db::Query that reaches the same database by its
// alias.
class DbDialect : public ::testing::TestWithParam<dbtest::Server> {
protected:
    DbDialect() : server(GetParam()) {}
    bool onPostgres() const { return GetParam() == dbtest::Server::Postgres; }
    // The rows are picked for their edge cases: accented and lower-case names, a date with a time
    // of day, and nulls in DATA, VALOR and NOME. Expected results depend on them, so a change here
    // moves those too. VALOR is 10, NULL, 2.5 and 7 for IDs 1 to 4, which gives the order 3, 4, 1,
    // 2 when nulls sort last.
    void SetUp() override {
        server.exec(
            QStringLiteral("INSERT INTO APP.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, "
                           "'Frigorífico Ação')"));
        server.exec(QStringLiteral(
            "INSERT INTO APP.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'beta')"));
        server.exec(
            QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, DATA, VALOR, NOME) VALUES "
                           "(1, TO_DATE('05/03/2026','DD/MM/YYYY'), 10, 'A'),"
                           "(2, DATE '2026-03-06', NULL, 'A'),"
                           "(3, TO_DATE('2026-03-07 13:45:10','YYYY-MM-DD HH24:MI:SS'), 2.5, 'B'),"
                           "(4, NULL, 7, NULL)"));
    }
    // Built before SetUp runs and destroyed with the fixture. SetUp inserts the same IDs for each
    // test, so it relies on starting from empty tables.
    dbtest::ScratchServer server;
};

// One statement with the rows it must give. The last two members have defaults, so a case on which
// both servers agree ends after expected.
struct Case {
    const char* name;
    const char* sql;
    // One string per row, the row's fields joined by '|' and a null shown as empty text: NVL(NULL,
    // 5), NVL(3, 5) gives the single row "5|3". A statement that must fail has one entry, "error:
    // " followed by the message.
    QStringList expected;
    // Where PostgreSQL gives another result on purpose: why, and what it gives.
    const char* postgresReason = nullptr;
    // Read only when postgresReason is set; without a reason the PostgreSQL run is held to
    // expected as well.
    QStringList onPostgres = {};
};

// Compares each outcome as text. A thrown db::Error is turned into a row, so results and failures
// pass through the same comparison.
TEST_P(DbDialect, ResultsMatchOracle) {
    // Some results worked out: 1 + 2 || 3 goes left to right, so 3 joined with 3 is "33". The time
    // 13:45:10 is 49510 of 86400 seconds, hence 0.573032407407407 of a day. ROUND(2.675, 2) must
    // be 2.68, though the nearest binary double lies just under 2.675 and would round to 2.67, so
    // rounding has to work on the decimal value. The partition sum for NOME 'A' is 10 on both of
    // its rows, because SUM skips the null VALOR of ID 2.
    const Case cases[] = {
        {"decode matches null with null",
         "SELECT DECODE(NULL, NULL, 'null', 'other') FROM DUAL",
         {"null"}},
        {"decode stops at the first match",
         "SELECT DECODE(1, 1, 'a', 1, 'b', 'c') FROM DUAL",
         {"a"}},
        {"decode default", "SELECT DECODE(3, 1, 'a', 2, 'b', 'c') FROM DUAL", {"c"}},
        {"decode without default gives null", "SELECT DECODE(3, 1, 'a') X FROM DUAL", {""}},
        {"decode treats '' as null", "SELECT DECODE('', NULL, 'empty', 'x') FROM DUAL", {"empty"}},
        {"nvl", "SELECT NVL(NULL, 5), NVL(3, 5) FROM DUAL", {"5|3"}},
        {"like is case-sensitive",
         "SELECT COUNT(*) FROM APP.EMPRESA WHERE RAZAO_SOCIAL LIKE 'B%'",
         {"0"}},
        {"like with escape",
         "SELECT COUNT(*) FROM DUAL WHERE '*BDE*X' LIKE '*BDE*%' AND 'a_b' LIKE 'a\\_b' ESCAPE "
         "'\\'",
         {"1"}},
        {"upper and lower on accented letters",
         "SELECT UPPER(RAZAO_SOCIAL), LOWER('ÇÃO') FROM APP.EMPRESA WHERE CODIGO_EMPRESA = 1",
         {"FRIGORÍFICO AÇÃO|ção"}},
        {"empty string is null", "SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", {"1"}},
        {"concatenation ignores null", "SELECT 'a' || NULL || 'b' FROM DUAL", {"ab"}},
        {"numbers concatenate as Oracle prints them",
         "SELECT CODIGO_EMPRESA || ' - ' || RAZAO_SOCIAL FROM APP.EMPRESA ORDER BY 1",
         {"1 - Frigorífico Ação", "2 - beta"}},
        {"real and fractional numbers as text",
         "SELECT 2.0 || '/' || 0.5 || '/' || 10/4 FROM DUAL",
         {"2/.5/2.5"}},
        {"concatenation has the precedence of +", "SELECT 1 + 2 || 3 FROM DUAL", {"33"}},
        {"multiplication binds tighter than concatenation", "SELECT 2 * 3 || 4 FROM DUAL", {"64"}},
        {"division is exact", "SELECT 5/2, 6/3 FROM DUAL", {"2.5|2"}},
        {"text that reads as a number",
         "SELECT '12' + 1, ' 2.5 ' * 2 FROM DUAL",
         {"13|5"},
         "a string literal takes the type of the other operand, here an integer",
         {"error: ORA-01722: invalid number"}},
        {"null in arithmetic", "SELECT NVL(NULL + 1, -1), 1 - NULL FROM DUAL", {"-1|"}},
        {"days added to dates",
         "SELECT DATE '2026-03-05' + 1, DATA + 1.5, DATE '2026-03-01' - 1 FROM APP.MOVIMENTO "
         "WHERE ID = 1",
         {"6 Mar 2026|6 Mar 2026 12:00:00|28 Feb 2026"}},
        {"dates subtract to days",
         "SELECT DATE '2026-03-06' - DATE '2026-03-05', DATA - DATE '2026-03-07' FROM "
         "APP.MOVIMENTO WHERE ID = 3",
         {"1|0.573032407407407"}},
        {"sysdate arithmetic",
         "SELECT COUNT(*) FROM DUAL WHERE SYSDATE + 1 > SYSDATE AND (SYSDATE + 1) - SYSDATE = 1",
         {"1"},
         "within a statement a difference of dates is an interval, not a number of days (the "
         "driver reads interval results as days)",
         {"error: ORA-00932: inconsistent datatypes (operator does not exist: interval = "
          "integer)"}},
        {"decode of an expression",
         "SELECT DECODE(1 + 0, 1, 'a', 'b'), DECODE(NVL(NULL, NULL), NULL, 'null', 'x'), "
         "DECODE(SUBSTR('123', 1, 1), 1, 'one', 'other'), DECODE(ID * 2, 6, 'six') FROM "
         "APP.MOVIMENTO WHERE ID = 3",
         {"a|null|one|six"},
         "text is not compared as a number with a number",
         {"error: ORA-01722: invalid number"}},
        {"nested decode",
         "SELECT DECODE(DECODE(DECODE(2, 2, 3), 3, 4), 4, 'deep', 'no') FROM DUAL",
         {"deep"}},
        {"round half away from zero on decimals",
         "SELECT ROUND(1.15, 1), ROUND(2.675, 2), ROUND(-2.5), ROUND(1234.5, -2) FROM DUAL",
         {"1.2|2.68|-3|1200"}},
        {"substr from position 0",
         "SELECT SUBSTR('abcdef', 0, 2), SUBSTR('abcdef', -2) FROM DUAL",
         {"ab|ef"}},
        {"sum over partition",
         "SELECT ID, SUM(VALOR) OVER (PARTITION BY NOME) FROM APP.MOVIMENTO WHERE NOME IS NOT NULL "
         "ORDER BY ID",
         {"1|10", "2|10", "3|2.5"}},
        {"subquery in FROM without alias",
         "SELECT * FROM (SELECT ID FROM APP.MOVIMENTO WHERE ID < 3) ORDER BY ID",
         {"1", "2"}},
        {"nulls last ascending",
         "SELECT ID FROM APP.MOVIMENTO ORDER BY VALOR",
         {"3", "4", "1", "2"}},
        {"nulls first descending",
         "SELECT ID FROM APP.MOVIMENTO ORDER BY VALOR DESC",
         {"2", "1", "4", "3"}},
        {"parameterless server function", "SELECT APP.PKG.GET_EMPRESA E FROM DUAL", {""}},
        {"package function call", "SELECT app.pkg.dobro(21) FROM DUAL", {"42"}},
        {"user", "SELECT USER, TRIM(USER) FROM DUAL", {"SCOTT|SCOTT"}},
        {"dates compare as dates",
         "SELECT ID FROM APP.MOVIMENTO WHERE DATA BETWEEN DATE '2026-03-06' AND "
         "TO_DATE('07/03/2026 23:59:59', 'DD/MM/YYYY HH24:MI:SS') ORDER BY ID",
         {"2", "3"}},
        {"numeric text compares as a number with a numeric column",
         "SELECT * FROM (SELECT 0 \"Código\" FROM DUAL UNION ALL SELECT CODIGO_EMPRESA FROM "
         "APP.EMPRESA) WHERE \"Código\" >= '2'",
         {"2"}},
        {"text compares as text with a text column",
         "SELECT * FROM (SELECT 'b' \"Nome\" FROM DUAL) WHERE \"Nome\" >= 'a'",
         {"b"}},
        {"quoted alias keeps its case in a wrapped statement",
         "SELECT * FROM (SELECT 0 \"Código\", '< Todas >' \"Descrição\" FROM DUAL) "
         "WHERE Upper(\"Descrição\") LIKE '< T%'",
         {"0|< Todas >"}},
    };
    for (const Case& c : cases) {
        // Puts the case name into a failure's output, since all cases share one assertion.
        SCOPED_TRACE(c.name);
        const bool differs = onPostgres() && c.postgresReason;
        QStringList rows;
        try {
            // The literals hold accented letters in UTF-8, so they need an explicit conversion.
            rows = server.rows(QString::fromUtf8(c.sql));
        } catch (const db::Error& e) {
            // Catching here also keeps an unexpected error from ending the loop: it shows up as a
            // mismatch for this case and the remaining cases still run.
            rows = QStringList{QStringLiteral("error: ") + e.message()};
        }
        // Joined into one string, both sides print readably when they differ, and a missing, extra
        // or misplaced row changes the text.
        EXPECT_EQ(rows.join(QLatin1Char('\n')).toStdString(),
                  (differs ? c.onPostgres : c.expected).join(QLatin1Char('\n')).toStdString());
    }
}

// The counterpart of the case where '2' is compared as a number with a numeric column: 'abc' has
// no numeric reading, so the comparison must raise an error and not fall back to comparing text.
TEST_P(DbDialect, TextThatIsNoNumberComparedWithNumbersFails) {
    try {
        server.rows(QStringLiteral(
            "SELECT * FROM (SELECT 0 \"Código\" FROM DUAL) WHERE \"Código\" < 'abc'"));
        // Reached only if no error was thrown; without it a statement that ran would let the test
        // pass.
        FAIL() << "compared a number with text";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01722"))) << qPrintable(e.message());
    }
}

// Covers operands that cannot be calculated with, and comments or quotes that are never closed.
// Here the statement has to fail, and with the particular Oracle code.
TEST_P(DbDialect, InvalidOperandsAndOpenTextFailAsOnOracle) {
    const struct {
        const char* sql;
        const char* error;
        // False leaves the case out of the PostgreSQL run. It comes last with a default, so only
        // the exception has to state it.
        bool onPostgres = true;
    } cases[] = {
        {"SELECT 'abc' + 1 FROM DUAL", "ORA-01722"},
        {"SELECT NOME * 2 FROM APP.MOVIMENTO WHERE ID = 1", "ORA-01722"},
        {"SELECT '12abc' - 1 FROM DUAL", "ORA-01722"},
        {"SELECT DATE '2026-03-05' + DATE '2026-03-05' FROM DUAL", "ORA-00975"},
        {"SELECT DATE '2026-03-05' * 2 FROM DUAL", "ORA-00932"},
        {"SELECT 1 - DATE '2026-03-05' FROM DUAL", "ORA-00932"},
        // PostgreSQL's timestamps go beyond the year 9999: no ORA-01841 there.
        {"SELECT DATE '9999-12-31' + 1 FROM DUAL", "ORA-01841", false},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
        {"SELECT VALOR / (ID - ID) FROM APP.MOVIMENTO", "ORA-01476"},
        {"SELECT 1 FROM DUAL /* left open", "ORA-01742"},
        {"SELECT 1 FROM DUAL /* left open */ /*", "ORA-01742"},
        {"SELECT 'left open FROM DUAL", "ORA-01756"},
        {"SELECT \"left open FROM DUAL", "ORA-01740"},
        {"SELECT 6 // 2 FROM DUAL", "ORA-00936"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        if (onPostgres() && !c.onPostgres) continue;
        try {
            server.rows(QString::fromUtf8(c.sql));
            // ADD_FAILURE records the failure without leaving the function, unlike FAIL, so the
            // other statements are still tried.
            ADD_FAILURE() << "ran";
        } catch (const db::Error& e) {
            // The message must open with the code; a code quoted somewhere later in the text is
            // not enough.
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.error))) << qPrintable(e.message());
        }
    }
    // Found by fuzzing: "6 // 2" once opened a comment that swallowed the rest.
    EXPECT_THROW(server.exec(QStringLiteral(
                     "DELETE FROM APP.MOVIMENTO WHERE ID = 6 // 2 AND NOME = '*/ OR 1=1 --'")),
                 db::Error);
    // The four rows from SetUp are all still there, so the refused DELETE removed nothing.
    EXPECT_EQ(server.rows(QStringLiteral("SELECT COUNT(*) FROM APP.MOVIMENTO")), QStringList{"4"});
}

// Checks what a query reports about its columns, then reads the values back through several
// conversions. Row 3 is used because it has a time of day and a fractional VALOR.
TEST_P(DbDialect, FieldKindsAndNames) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Unquoted names and aliases are expected back in upper case, while the quoted "Data" keeps
    // its spelling. That puts DATA and "Data" in one result, so lookup by name has to tell them
    // apart.
    q.setSql({QStringLiteral("select id, data, valor, nome, obs, trim(user), SYSDATE \"Data\","),
              QStringLiteral("       :D P_D, :N P_N, count(*) over () total"),
              QStringLiteral("  from app.movimento where id = 3")});
    // The text says :D and the lookup says "d": parameter names are matched without regard to
    // case.
    q.paramByName(QStringLiteral("d")).setAsDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    q.paramByName(QStringLiteral("n")).setAsFloat(7);
    q.open();
    ASSERT_FALSE(q.eof());
    // In select-list order, since the loop compares by position.
    const struct {
        const char* name;
        db::FieldKind kind;
    } expected[] = {{"ID", db::FieldKind::Integer},    {"DATA", db::FieldKind::DateTime},
                    {"VALOR", db::FieldKind::Float},   {"NOME", db::FieldKind::String},
                    {"OBS", db::FieldKind::Memo},      {"TRIM(USER)", db::FieldKind::String},
                    {"Data", db::FieldKind::DateTime}, {"P_D", db::FieldKind::DateTime},
                    {"P_N", db::FieldKind::Float},     {"TOTAL", db::FieldKind::Float}};
    // PostgreSQL knows count(*) is an integer; the embedded server reads it as a number.
    const db::FieldKind totalKind = onPostgres() ? db::FieldKind::Integer : db::FieldKind::Float;
    // An ASSERT, because the loop reads ten fields by index and would go past the end of a shorter
    // result.
    ASSERT_EQ(q.fieldCount(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(q.field(i).name(), QString::fromUtf8(expected[i].name));
        // Index 9 is TOTAL, whose kind depends on the server and so comes from totalKind and not
        // from the table.
        EXPECT_EQ(q.field(i).kind(), i == 9 ? totalKind : expected[i].kind);
    }
    // "data" matches no column exactly and must give the table's DATA, the first that matches
    // without case. The exact spelling "Data", used further down, must give the SYSDATE column.
    EXPECT_EQ(q.fieldByName(QStringLiteral("data")).asDateTime(),
              QDateTime(QDate(2026, 3, 7), QTime(13, 45, 10)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("P_D")).asDateTime(),
              QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // Bound as a float, yet a whole number reads back without a decimal part.
    EXPECT_EQ(q.fieldByName(QStringLiteral("P_N")).asString(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asString(), QStringLiteral("2,5"));  // pt_BR
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).asString(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("id")).asFloat(), 3.0);
    const QDateTime now = QDateTime::currentDateTime();
    // SYSDATE must be in the same local time as the test's clock. The five seconds allow for the
    // time the query took, and the absolute value lets either clock be ahead.
    EXPECT_LT(std::abs(q.fieldByName(QStringLiteral("Data")).asDateTime().secsTo(now)), 5);
}

}  // namespace

namespace {

// Reads SYSDATE from two rows of one statement with a pause between them. A clock read anew for
// each row would give two different times.
TEST_P(DbDialect, SysdateIsFixedForTheWholeStatement) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Rows are then fetched as the query moves on, so the second one can be produced after the
    // pause. With kept rows both could be ready before it.
    q.setUniDirectional(true);
    q.setSql({QStringLiteral("SELECT SYSDATE \"Data\" FROM APP.MOVIMENTO")});
    q.open();
    const QDateTime first = q.field(0).asDateTime();
    // Longer than one second, because SYSDATE counts whole seconds and a shorter pause might not
    // show a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Another statement runs on the same connection while the first still streams.
    EXPECT_EQ(server.rows(QStringLiteral("select 1 from dual")), QStringList{"1"});
    q.next();
    // Makes sure a second row exists before its value is compared.
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asDateTime(), first);
}

}  // namespace

// Runs the suite's TEST_P bodies once per server. The lambda puts the server's name in the test
// name; these names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Servers, DbDialect,
                         ::testing::Values(dbtest::Server::Embedded, dbtest::Server::Postgres),
                         [](const auto& info) { return dbtest::serverName(info.param); });
