// One table of Oracle-dialect statements with the value Oracle gives, run on both servers; and
// broken statements with the ORA- code Oracle raises for them.
#include <gtest/gtest.h>

#include "test_server.h"

namespace {

// Runs Oracle-dialect SQL against each server named by the test parameter and checks the outcome
// as text, as field kinds and as error codes. The fixture builds a ScratchServer and loads five
// rows before each test, so the expected values rest on exactly those rows. Values travel from a
// table entry through valueOf, which flattens rows or an error into one string for comparison. The
// date test opens its own query, because flattened text would lose the field kinds. The error test
// checks how the message begins. The statements under test only read, so cases within one test do
// not disturb each other.
class DbOracleCases : public ::testing::TestWithParam<dbtest::Server> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // the initializer. Each test gets its own fixture object, and with it its own ScratchServer
    // for the chosen server.
    DbOracleCases() : server(GetParam()) {}
    // Runs after the constructor, when the server exists, and before each test body. All three
    // tests read these rows, so a changed or added row can alter expected values in any of them.
    void SetUp() override {
        // The rows carry the edge cases. Row 1 is past noon, so ROUND(DATA) moves to 06/03. Rows 1
        // and 2 share the name 'A', which gives the group "A|12" and makes a scalar subquery on
        // NOME = 'A' fail with two rows. Row 2 has a date but no VALOR, row 4 no date and no name.
        // Row 5's '9' is the one numeric name: SUM(NOME) gives 9 for that row alone, but over the
        // whole table it meets 'A' and must raise ORA-01722.
        server.exec(
            QStringLiteral("INSERT INTO APP.MOVIMENTO (ID, DATA, VALOR, NOME) VALUES "
                           "(1, TO_DATE('05/03/2026 18:30:00','DD/MM/YYYY HH24:MI:SS'), 10, 'A'),"
                           "(2, DATE '2026-03-06', NULL, 'A'),"
                           "(3, TO_DATE('2026-03-07 13:45:10','YYYY-MM-DD HH24:MI:SS'), 2.5, 'B'),"
                           "(4, NULL, 7, NULL), (5, NULL, NULL, '9')"));
    }
    // Turns the outcome of a statement, good or bad, into one string, so the caller needs a single
    // comparison. Rows are joined by line breaks, which makes their order part of the result: a
    // case returning several rows needs a defined order.
    QString valueOf(const char* sql) {
        // Errors are caught here, inside the helper, so that one failing statement costs one
        // failed comparison and the loop over the table goes on to the next case.
        try {
            // The SQL literals hold accented text such as 'ação', so they are decoded as UTF-8.
            // Another decoding would change both the characters and the counts that LENGTH and
            // SUBSTR are checked for.
            return server.rows(QString::fromUtf8(sql)).join(QLatin1Char('\n'));
        } catch (const db::Error& e) {
            // The prefix keeps an error from matching an expected value, and the server's message
            // then shows up in the failed comparison. Exceptions of types other than db::Error are
            // not turned into text and leave the function.
            return QStringLiteral("error: ") + e.message();
        }
    }
    // Protected, so that the classes TEST_P derives from the fixture can reach it. As a member it
    // outlives the local objects of a test body, including a query that is still open when the
    // body ends.
    dbtest::ScratchServer server;
};

// An aggregate filled by position. The members are all of type const char*, so the compiler will
// not notice two of them swapped in a table entry; keep the order statement, expected text,
// reason. The last member has a default and may be left out.
struct Case {
    // The statement runs against the five fixture rows. Many wrap a result in NVL(..., 'null'), so
    // that a NULL shows as a word instead of as an empty field.
    const char* sql;
    // For the outer join with N.NOME(+) = 'A', the text is "1|A\n2|A\n3|". Row 3 has the name 'B',
    // so the join finds no partner for it, yet the row stays and its second field is empty. The
    // separator after 3 must be kept, since the comparison is exact.
    const char* oracle;  // rows joined by a line break, fields by "|"; NULL is empty
    // Used in the failure trace and has no effect on the result. It states the Oracle rule that
    // the case pins down.
    const char* reason;
    // Where PostgreSQL still departs from Oracle: how. The case is not run there.
    const char* postgresGap = nullptr;
};

// Dates are shown through TO_CHAR, so the table holds Oracle's text on both servers.
const Case kCases[] = {
    // Dates stay dates through TRUNC and ROUND.
    {"SELECT COUNT(*) FROM APP.MOVIMENTO WHERE DATA >= TRUNC(DATE '2026-03-07' + 0.9)", "1",
     "TRUNC(date) is that day at midnight, not NULL"},
    {"SELECT TO_CHAR(TRUNC(DATA), 'YYYY-MM-DD HH24:MI:SS') FROM APP.MOVIMENTO WHERE ID = 3",
     "2026-03-07 00:00:00", "TRUNC of a date column"},
    {"SELECT TO_CHAR(TRUNC(DATA, 'MM'), 'DD/MM/YYYY'), TO_CHAR(TRUNC(DATA, 'YYYY'), "
     "'DD/MM/YYYY'), TO_CHAR(TRUNC(DATA, 'Q'), 'DD/MM/YYYY') FROM APP.MOVIMENTO WHERE ID = 3",
     "01/03/2026|01/01/2026|01/01/2026", "TRUNC to month, year and quarter"},
    {"SELECT TO_CHAR(ROUND(DATA), 'DD/MM/YYYY'), TO_CHAR(ROUND(DATA, 'MM'), 'DD/MM/YYYY') "
     "FROM APP.MOVIMENTO WHERE ID = 1",
     "06/03/2026|01/03/2026", "ROUND of a date goes up from noon, of a month from the 16th"},
    // '' is NULL in every function result.
    {"SELECT REPLACE('abc', 'b', ''), REPLACE('abc', 'b'), REPLACE('abc', '', 'x') FROM DUAL",
     "ac|ac|abc", "REPLACE with an empty replacement removes"},
    {"SELECT NVL(LTRIM('xx', 'x'), 'null'), NVL(TRIM('   '), 'null'), NVL(RTRIM('  '), 'null') "
     "FROM DUAL",
     "null|null|null", "a trim that leaves nothing gives NULL"},
    {"SELECT NVL(SUBSTR('abc', 5), 'null'), NVL(LPAD('abc', 0), 'null'), "
     "NVL(CONCAT('', ''), 'null') FROM DUAL",
     "null|null|null", "empty text results are NULL"},
    // Numbers.
    {"SELECT MOD(7, 0), MOD(-7, 3), MOD(7.5, 2) FROM DUAL", "7|-1|1.5",
     "MOD by zero gives the dividend"},
    {"SELECT TRUNC(15.79, 1), TRUNC(-15.79), TRUNC(1579, -2), ROUND(15.79, 1) FROM DUAL",
     "15.7|-15|1500|15.8", "TRUNC(n, d)"},
    {"SELECT ABS(-2.5), SIGN(-3), CEIL(2.1), FLOOR(-2.1), SQRT(16), POWER(2, 10), LN(1), "
     "LOG(10, 1000), EXP(0) FROM DUAL",
     "2.5|-1|3|-3|4|1024|0|3|1", "the scalar math functions"},
    {"SELECT LOG(VALOR - 8, 8), LOG('2', VALOR - 2), LOG(0.5, 4) FROM APP.MOVIMENTO WHERE ID = 1",
     "3|3|-2", "LOG of a computed base"},
    {"SELECT ROUND('2.5'), ABS('-3'), MOD('7', 4) FROM DUAL", "3|3|3",
     "a number function reads numeric text as a number"},
    {"SELECT CASE WHEN 10 > '9' THEN 'number' ELSE 'text' END FROM DUAL", "number",
     "text compared with a number is converted to a number"},
    {"SELECT COUNT(*), SUM(CASE WHEN 10 > T.N THEN 1 END) FROM (SELECT '9' N FROM DUAL UNION "
     "ALL SELECT '10' FROM DUAL) T WHERE N < 10.5",
     "2|1", "a text column compared with a number compares as numbers, on either side"},
    {"SELECT SUM(NOME), AVG(NOME) FROM APP.MOVIMENTO WHERE ID = 5", "9|9",
     "SUM and AVG read numeric text as numbers"},
    {"SELECT SUM(VALOR), AVG(VALOR), AVG(DISTINCT ID) FROM APP.MOVIMENTO WHERE ID IN (2, 4)",
     "7|7|3", "SUM and AVG skip NULL"},
    {"SELECT ID, SUM(VALOR) OVER (ORDER BY ID) FROM APP.MOVIMENTO WHERE ID < 4 ORDER BY ID",
     "1|10\n2|10\n3|12.5", "SUM over a window"},
    {"SELECT (SELECT NOME FROM APP.MOVIMENTO WHERE ID = 3), (SELECT NOME FROM APP.MOVIMENTO "
     "WHERE ID = 99) FROM DUAL",
     "B|", "a scalar subquery of one row gives it, of none NULL"},
    {"SELECT ID, S, S + 1 FROM (SELECT M.ID, (SELECT SUM(X.VALOR) FROM APP.MOVIMENTO X WHERE "
     "X.ID <= M.ID AND X.ID > 1) S FROM APP.MOVIMENTO M WHERE M.ID < 4) ORDER BY ID",
     "1||\n2||\n3|2.5|3.5",
     "a sum subquery gives one row, NULL over none or over NULLs; a derived table's subquery "
     "column named twice"},
    {"SELECT CASE WHEN 'a ' = 'a' THEN 'equal' END, CASE WHEN 'a' < 'a  ' THEN 'less' ELSE "
     "'not less' END, CASE WHEN ' a' = 'a' THEN 'equal' ELSE 'different' END FROM DUAL",
     "equal|not less|different", "text literals compare blank-padded; leading blanks count"},
    {"SELECT DECODE(1, '1', 'match', 'none') FROM DUAL", "match",
     "DECODE converts to the first search value's type"},
    // Conversions.
    {"SELECT TO_CHAR(TO_DATE('05/03/98', 'DD/MM/YY'), 'YYYY'), "
     "TO_CHAR(TO_DATE('05/03/98', 'DD/MM/RR'), 'YYYY') FROM DUAL",
     "2098|1998", "YY is the current century; RR the nearest"},
    {"SELECT T.S, TO_CHAR(TO_DATE(T.S, 'DD/MM/YY'), 'YYYY'), TO_CHAR(TO_DATE(T.S, 'DD/MM/RR'), "
     "'YYYY') FROM (SELECT '05/03/98' S FROM DUAL UNION ALL SELECT '05/03/49' FROM DUAL UNION "
     "ALL SELECT '29/02/00' FROM DUAL) T ORDER BY 1",
     "05/03/49|2049|2049\n05/03/98|2098|1998\n29/02/00|2000|2000",
     "YY and RR read a column's text as they read a literal"},
    {"SELECT TO_CHAR(TO_DATE(T.S, 'DD/MM/RR'), 'YYYY') FROM (SELECT '05/03/1950' S FROM DUAL) T",
     "1950", "RR takes a four-digit year as written"},
    {"SELECT COUNT(*) FROM DUAL WHERE TO_DATE('', 'DD/MM/YYYY') IS NULL", "1",
     "TO_DATE of NULL is NULL"},
    {"SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), TO_CHAR(DATA, 'FMDD/MM/YY'), "
     "TO_CHAR(DATA, 'Q WW D') FROM APP.MOVIMENTO WHERE ID = 3",
     "07/03/2026 13:45:10|7/3/26|1 10 7", "TO_CHAR of a date with masks"},
    {"SELECT TO_CHAR(DATA, 'FMDay, DD Month YYYY'), TO_CHAR(DATA, 'DY MON') FROM APP.MOVIMENTO "
     "WHERE ID = 3",
     "Saturday, 7 March 2026|SAT MAR", "day and month names; FM holds to the end"},
    {"SELECT TO_CHAR(DATA, 'FMDD/FMMM/YYYY HH24:MI'), TO_CHAR(DATA, 'FMDD/MM \"of\" FMYYYY') "
     "FROM APP.MOVIMENTO WHERE ID = 1",
     "5/03/2026 18:30|5/3 of 2026", "a second FM turns the padding on again"},
    {"SELECT TO_CHAR(1234.5, 'FM999G999G990D00'), TO_CHAR(0.5, 'FM990.00'), "
     "TO_CHAR(-1234.567, 'FM999,990.00') FROM DUAL",
     "1,234.50|0.50|-1,234.57", "TO_CHAR of numbers with masks"},
    {"SELECT TO_NUMBER('12.5') + 1, TO_NUMBER(' 7 ') FROM DUAL", "13.5|7", "TO_NUMBER"},
    // Date functions.
    {"SELECT TO_CHAR(ADD_MONTHS(DATE '2026-01-31', 1), 'DD/MM/YYYY'), "
     "TO_CHAR(ADD_MONTHS(DATE '2026-03-15', -3), 'DD/MM/YYYY') FROM DUAL",
     "28/02/2026|15/12/2025", "ADD_MONTHS keeps the month's end"},
    {"SELECT TO_CHAR(LAST_DAY(DATE '2024-02-10'), 'DD/MM/YYYY') FROM DUAL", "29/02/2024",
     "LAST_DAY"},
    {"SELECT MONTHS_BETWEEN(DATE '2026-03-15', DATE '2026-01-15'), "
     "MONTHS_BETWEEN(DATE '2026-03-31', DATE '2026-02-28') FROM DUAL",
     "2|1", "MONTHS_BETWEEN of like days is whole"},
    {"SELECT TO_CHAR(NEXT_DAY(DATE '2026-03-07', 'MONDAY'), 'DD/MM/YYYY') FROM DUAL", "09/03/2026",
     "NEXT_DAY"},
    {"SELECT EXTRACT(YEAR FROM DATA), EXTRACT(MONTH FROM DATA), EXTRACT(DAY FROM DATA) FROM "
     "APP.MOVIMENTO WHERE ID = 3",
     "2026|3|7", "EXTRACT"},
    {"SELECT COUNT(*) FROM DUAL WHERE CURRENT_DATE = SYSDATE", "1",
     "CURRENT_DATE is the session's date and time"},
    // Text functions.
    {"SELECT INSTR('abcabc', 'b'), INSTR('abcabc', 'b', 3), INSTR('abcabc', 'b', 1, 2), "
     "INSTR('abcabc', 'b', -1) FROM DUAL",
     "2|5|5|5", "INSTR with position and occurrence"},
    {"SELECT LPAD('7', 3, '0'), RPAD('ab', 5, '.-'), LPAD('abcdef', 3) FROM DUAL", "007|ab.-.|abc",
     "LPAD and RPAD fill and cut"},
    {"SELECT TRANSLATE('a-b-c', '-b', '_'), INITCAP('frigorífico AÇÃO sul'), ASCII('A'), "
     "CHR(66) FROM DUAL",
     "a__c|Frigorífico Ação Sul|65|B", "TRANSLATE drops what has no counterpart"},
    {"SELECT CONCAT('a', NULL), CONCAT(1, 2) FROM DUAL", "a|12", "CONCAT ignores NULL"},
    {"SELECT LENGTH(RPAD('a', 5000, 'b')), LENGTH(LPAD('a', 4001)) FROM DUAL", "4000|4000",
     "LPAD and RPAD stop at VARCHAR2's 4000 bytes"},
    {"SELECT LENGTH('a' || RPAD('b', 3999, 'c')), LENGTH('é' || RPAD('b', 3998, 'c')) FROM DUAL",
     "4000|3999", "|| up to 4000 bytes"},
    {"SELECT LENGTH(CONCAT('a', RPAD('b', 3999, 'c'))), LENGTH(REPLACE(RPAD('a', 2000, 'a'), 'a', "
     "'aa')), LENGTH(TRANSLATE(RPAD('a', 2000, 'a'), 'a', 'é')) FROM DUAL",
     "4000|4000|2000", "CONCAT, REPLACE and TRANSLATE up to 4000 bytes"},
    {"SELECT LENGTH('ação'), NVL(TO_CHAR(LENGTH(TRIM('  '))), 'null'), UPPER('ação'), "
     "LOWER('ÇÃO É') FROM DUAL",
     "4|null|AÇÃO|ção é", "LENGTH counts characters and is NULL for NULL; accents change case"},
    {"SELECT SUBSTR('abcdef', 0, 2), SUBSTR('abcdef', -3, 2), NVL(SUBSTR('abc', -5), 'null'), "
     "INSTR('abcabc', 'b', -1, 2), INSTR('abcabc', 'b', -3) FROM DUAL",
     "ab|de|null|2|2", "SUBSTR from 0 is from 1, a negative position counts from the end"},
    {"SELECT SUBSTR('ação', 2, 2), SUBSTR('abc' || 'def', 2, 3), SUBSTR(12345, 2, 2), "
     "NVL(SUBSTR('abc', 2, 0), 'null'), SUBSTR(NOME || 'xyz', -2) FROM APP.MOVIMENTO WHERE ID = 3",
     "çã|bcd|23|null|yz",
     "SUBSTR counts characters, in ASCII text or not; a number is cut as its text"},
    {"SELECT NVL(TO_CHAR(NULLIF(1, 1)), 'null'), COALESCE(NULL, 2, 3), NULLIF('a', 'b') FROM DUAL",
     "null|2|a", "COALESCE and NULLIF"},
    {"SELECT TRIM(LEADING '0' FROM '0070'), TRIM(TRAILING 'x' FROM 'axx'), TRIM(BOTH '*' FROM "
     "'*a*') FROM DUAL",
     "70|a|a", "TRIM with a side and a character"},
    // A number turned into text has neither the zeros of its scale nor the zero before its
    // point; one too long for its format fills the format with '#'.
    {"SELECT 1.50 || 'x', 0.5 || 'x', -0.5 || 'x', 'R$ ' || ROUND(VALOR, 2), CONCAT(0.25, "
     "NOME), TO_CHAR(-0.05), TO_CHAR(VALOR / 4) FROM APP.MOVIMENTO WHERE ID = 1",
     "1.5x|.5x|-.5x|R$ 10|.25A|-.05|2.5", "a number's text as Oracle writes it"},
    {"SELECT 'a' || RPAD('b', 2) || '|', CONCAT(CHR(65), 'x'), TO_CHAR(123456, '999'), "
     "TO_CHAR(-1234, 'FM999') FROM DUAL",
     "ab ||Ax|####|####", "text operands stay text; a number too long for its format"},
    // CAST to a sized number rounds at its scale; a DATE keeps its time.
    {"SELECT CAST(3.7 AS INTEGER), CAST(-2.5 AS INT), CAST(1.235 AS NUMBER(5,2)), "
     "CAST('7.5' AS NUMBER(3)), CAST(1234.5 AS NUMBER(6,-2)) FROM DUAL",
     "4|-3|1.24|8|1200", "CAST AS INTEGER and NUMBER(p, s) round half away from zero"},
    {"SELECT TO_CHAR(CAST(DATA AS DATE), 'DD/MM/YYYY HH24:MI') FROM APP.MOVIMENTO WHERE ID = 1",
     "05/03/2026 18:30", "CAST AS DATE keeps the date and its time"},
    // Spread of values: Oracle's STDDEV and VARIANCE are 0 for one value.
    {"SELECT STDDEV(VALOR), VARIANCE(VALOR), VAR_POP(VALOR), NVL(TO_CHAR(VAR_SAMP(VALOR)), "
     "'null') FROM APP.MOVIMENTO WHERE ID = 1",
     "0|0|0|null", "STDDEV and VARIANCE of one value are 0, VAR_SAMP NULL"},
    {"SELECT VARIANCE(VALOR), ROUND(STDDEV(VALOR), 6), ROUND(STDDEV_POP(ID), 6) FROM "
     "APP.MOVIMENTO WHERE ID IN (1, 3)",
     "28.125|5.303301|1", "sample variance and deviation; the population's"},
    {"SELECT ID, ROUND(STDDEV(VALOR) OVER (ORDER BY ID), 4) FROM APP.MOVIMENTO WHERE ID IN (1, 3) "
     "ORDER BY ID",
     "1|0\n3|5.3033", "STDDEV over a window"},
    {"SELECT TO_CHAR(DATE '2024-12-31', 'IW IYYY WW'), TO_CHAR(DATE '2021-01-03', 'IW IYYY'), "
     "TO_CHAR(DATE '2026-03-05', 'FMIW') FROM DUAL",
     "01 2025 53|53 2020|10", "ISO week and its year"},
    // LISTAGG.
    {"SELECT LISTAGG(NOME, ',') WITHIN GROUP (ORDER BY ID DESC), LISTAGG(VALOR, '; ') WITHIN "
     "GROUP (ORDER BY DATA NULLS FIRST, ID) FROM APP.MOVIMENTO",
     "9,B,A,A|7; 10; 2.5", "LISTAGG in the order asked, NULL values left out, numbers as text"},
    {"SELECT NOME, LISTAGG(ID) WITHIN GROUP (ORDER BY ID) FROM APP.MOVIMENTO WHERE NOME IS NOT "
     "NULL GROUP BY NOME ORDER BY NOME",
     "9|5\nA|12\nB|3", "LISTAGG per group, without a delimiter"},
    // Other functions.
    {"SELECT NVL2(NULL, 'a', 'b'), NVL2(1, 'a', 'b') FROM DUAL", "b|a", "NVL2"},
    {"SELECT GREATEST(3, 10, 7), LEAST('b', 'a', 'c'), NVL(TO_CHAR(GREATEST(1, NULL)), 'null') "
     "FROM DUAL",
     "10|a|null", "GREATEST and LEAST; NULL when any argument is"},
    {"SELECT GREATEST(ID, 2), NVL(TO_CHAR(LEAST(VALOR, ID)), 'null') FROM APP.MOVIMENTO WHERE "
     "ID < 3 ORDER BY ID",
     "2|1\n2|null", "GREATEST and LEAST over columns"},
    // Query forms.
    {"SELECT ID FROM APP.MOVIMENTO MINUS SELECT ID FROM APP.MOVIMENTO WHERE ID > 1", "1", "MINUS"},
    {"SELECT ID FROM APP.MOVIMENTO WHERE ID < 3 UNION SELECT ID FROM APP.MOVIMENTO WHERE ID = 5 "
     "INTERSECT SELECT ID FROM APP.MOVIMENTO WHERE ID > 1 ORDER BY 1",
     "2\n5", "set operators run left to right; INTERSECT does not bind first"},
    {"SELECT M.ID, N.NOME FROM APP.MOVIMENTO M, APP.MOVIMENTO N WHERE M.ID = N.ID(+) AND "
     "N.NOME(+) = 'A' AND M.ID < 4 ORDER BY M.ID",
     "1|A\n2|A\n3|", "(+) outer join; a (+) with a constant belongs to the join"},
    {"SELECT M.ID, N.ID FROM APP.MOVIMENTO M, APP.MOVIMENTO N WHERE M.ID = N.ID(+) AND "
     "M.NOME = N.NOME (+) ORDER BY M.ID",
     "1|1\n2|2\n3|3\n4|\n5|5", "several (+) conditions on one table"},
    {"SELECT A.ID, B.ID, C.ID FROM APP.MOVIMENTO A, APP.MOVIMENTO B, APP.MOVIMENTO C WHERE "
     "B.VALOR = C.VALOR(+) AND A.ID = B.ID(+) AND A.ID IN (1, 2) ORDER BY A.ID",
     "1|1|1\n2|2|", "a chain of outer joins, and a condition of its own"},
    {"SELECT ID FROM APP.MOVIMENTO ORDER BY ID FETCH FIRST 2 ROWS ONLY", "1\n2",
     "FETCH FIRST n ROWS ONLY"},
    {"SELECT ID FROM (SELECT ID FROM APP.MOVIMENTO ORDER BY ID DESC) WHERE ROWNUM <= 2", "5\n4",
     "ROWNUM numbers the rows of a sorted subquery: its first rows"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM APP.MOVIMENTO WHERE ID > 1 AND ROWNUM < 3), (SELECT 1 "
     "FROM DUAL WHERE ROWNUM = 1)",
     "2", "ROWNUM after other conditions, and ROWNUM = 1"},
};

// Each expected text can be worked out from the fixture rows. VARIANCE(VALOR) over rows 1 and 3
// takes 10 and 2.5: the mean is 6.25, the squared deviations are 14.0625 each, and their sum
// divided by n - 1 = 1 is 28.125. The deviation is its square root, 5.303301 after rounding.
TEST_P(DbOracleCases, ValuesAsOracleGivesThem) {
    // Some cases are built so that a wrong rule gives a different answer. In the UNION and
    // INTERSECT case, running left to right turns {1, 2} and {5} into {1, 2, 5}, and the
    // intersection with {2, 3, 4, 5} leaves 2 and 5. If INTERSECT were bound first, row 1 would
    // remain as well.
    for (const Case& c : kCases) {
        // Both conditions are needed: a case with a gap text still runs on the embedded server,
        // and a case without one runs on both.
        if (GetParam() == dbtest::Server::Postgres && c.postgresGap) {
            // Puts the gap into the test's recorded properties, so a case that was passed over
            // still leaves a trace in the report.
            RecordProperty(c.sql, c.postgresGap);
            // Passes over this one case. GTEST_SKIP() would return from the test body and drop the
            // remaining cases too.
            continue;
        }
        // The trace lasts until the end of this iteration, so a failure names its own case and not
        // an earlier one. Without it, the failures of the whole table would point to the same
        // source line.
        SCOPED_TRACE(std::string(c.reason) + ": " + c.sql);
        // EXPECT, not ASSERT, so one mismatch does not hide the cases after it. The result is
        // converted back to UTF-8 bytes, the encoding in which valueOf reads the literals, and so
        // accented results such as "AÇÃO" compare correctly.
        EXPECT_EQ(valueOf(c.sql).toStdString(), c.oracle);
    }
}

// Date expressions come back as dates, not as text.
TEST_P(DbOracleCases, DateExpressionsAreDates) {
    // A query of its own instead of server.rows, since the kind of each field has to be read. It
    // is a local object, so it is destroyed before the fixture's server even though the test does
    // not close it.
    db::Query q;
    // The query finds its database by this name and not through the fixture's server member.
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // MAX(DATA) stands beside plain uses of DATA and ID, so both columns must be in GROUP BY. The
    // filter on ID = 3 leaves one group and therefore one row. That row's DATA is not NULL, so NVL
    // returns the column's value, and the CASE, which has no ELSE, takes its only branch.
    q.setSql(
        {QStringLiteral("SELECT MAX(DATA) M, DATA + 1 D1, NVL(DATA, SYSDATE) N, "
                        "CASE WHEN ID = 3 THEN DATA END C, TRUNC(DATA) T, "
                        "ADD_MONTHS(DATA, 1) A FROM APP.MOVIMENTO WHERE ID = 3 GROUP BY "
                        "DATA, ID")});
    q.open();
    // ASSERT ends the test here if there is no row, because the value read from D1 below needs a
    // current one.
    ASSERT_FALSE(q.eof());
    // Covers the six expressions: an aggregate, date arithmetic, NVL, CASE, TRUNC and ADD_MONTHS.
    // Going by the field count means that a column added to the statement is checked too.
    for (int i = 0; i < q.fieldCount(); ++i) {
        // The loop checks by index, so the column alias is what tells a reader which expression
        // lost its date type.
        SCOPED_TRACE(q.field(i).name().toStdString());
        EXPECT_EQ(q.field(i).kind(), db::FieldKind::DateTime);
    }
    // Adding 1 to a date adds one day and keeps the time: 07/03/2026 13:45:10 becomes 08/03/2026
    // 13:45:10. The kind alone would not show a lost time of day.
    EXPECT_EQ(q.fieldByName(QStringLiteral("D1")).asDateTime(),
              QDateTime(QDate(2026, 3, 8), QTime(13, 45, 10)));
}

// Broken statements fail with Oracle's code, never the server's own message alone.
TEST_P(DbOracleCases, ErrorsCarryOracleCodes) {
    // Several statements sit just past a limit whose near side is in kCases. 'é' || RPAD('b',
    // 3999, 'c') is 4000 characters but 2 + 3999 = 4001 bytes in UTF-8, so it must fail, while
    // 3998 fills the 4000 bytes exactly. CAST(99.96 AS NUMBER(3,1)) rounds to 100.0, which needs
    // four digits where three are allowed.
    const struct {
        // Some statements fail only because of the fixture data. LOG(VALOR - 9, 10) on row 1 has
        // the base 10 - 9 = 1, and LISTAGG of names padded to 3000 passes 4000 bytes at the second
        // name.
        const char* sql;
        // The start of the expected message. A full code demands that one error, whereas a shorter
        // entry accepts a range: "ORA-00" takes any code from ORA-00000 to ORA-00999, and
        // "ORA-018" takes ORA-01839 as well as ORA-01843.
        const char* code;
    } cases[] = {
        {"SELECT NAO_EXISTE FROM APP.MOVIMENTO", "ORA-00904"},
        {"SELECT * FROM APP.NAO_EXISTE", "ORA-00942"},
        {"SELECT ID FROM APP.MOVIMENTO WHERE", "ORA-00"},
        {"SELECT ID FROM APP.MOVIMENTO ORDER", "ORA-00"},
        {"SELEC 1 FROM DUAL", "ORA-00"},
        {"SELECT ROUND('abc') FROM DUAL", "ORA-01722"},
        {"SELECT ABS('abc') FROM DUAL", "ORA-01722"},
        {"SELECT SQRT(-1) FROM DUAL", "ORA-01428"},
        {"SELECT LN(0) FROM DUAL", "ORA-01428"},
        {"SELECT POWER(-8, 0.5) FROM DUAL", "ORA-01428"},
        {"SELECT CAST('abc' AS NUMBER) FROM DUAL", "ORA-01722"},
        {"SELECT TO_NUMBER('1,2x') FROM DUAL", "ORA-01722"},
        {"SELECT MOD('a', 2) FROM DUAL", "ORA-01722"},
        {"SELECT CASE WHEN 10 > 'abc' THEN 1 END FROM DUAL", "ORA-01722"},
        {"SELECT COUNT(*) FROM APP.MOVIMENTO WHERE NOME < 10", "ORA-01722"},
        {"SELECT SUM(NOME) FROM APP.MOVIMENTO", "ORA-01722"},
        {"SELECT AVG(NOME) OVER () FROM APP.MOVIMENTO", "ORA-01722"},
        {"SELECT (SELECT ID FROM APP.MOVIMENTO WHERE NOME = 'A') FROM DUAL", "ORA-01427"},
        {"SELECT ID FROM APP.MOVIMENTO WHERE ROWNUM <= 2 ORDER BY ID", "ORA-00904"},
        {"SELECT ID FROM APP.MOVIMENTO WHERE ID = (SELECT ID FROM APP.MOVIMENTO)", "ORA-01427"},
        {"SELECT TO_DATE('31/02/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01839"},
        {"SELECT DATE '2026-02-30' FROM DUAL", "ORA-01839"},
        {"SELECT TO_DATE('13/13/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01843"},
        {"SELECT DATE '2026-13-01' FROM DUAL", "ORA-01843"},
        {"SELECT TO_DATE('05-XYZ-2026', 'DD-MON-YYYY') FROM DUAL", "ORA-01843"},
        {"SELECT TO_DATE('32/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01847"},
        {"SELECT TO_DATE('00/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01847"},
        {"SELECT TO_DATE('01/01/2026 24:00', 'DD/MM/YYYY HH24:MI') FROM DUAL", "ORA-01850"},
        {"SELECT TO_DATE('01/01/2026 13:00', 'DD/MM/YYYY HH:MI') FROM DUAL", "ORA-01849"},
        {"SELECT TO_DATE('01/01/2026 10:60', 'DD/MM/YYYY HH24:MI') FROM DUAL", "ORA-01851"},
        {"SELECT TO_DATE('01/01/2026 10:00:60', 'DD/MM/YYYY HH24:MI:SS') FROM DUAL", "ORA-01852"},
        {"SELECT TO_DATE('01/01/0000', 'DD/MM/YYYY') FROM DUAL", "ORA-01841"},
        {"SELECT TO_DATE('2026-01-01 10:00', 'YYYY-MM-DD') FROM DUAL", "ORA-01830"},
        {"SELECT TO_DATE('aa/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01858"},
        {"SELECT TO_DATE('31/02/' || '2026', 'DD/MM/YYYY') FROM DUAL", "ORA-018"},
        {"SELECT CAST(12345.6 AS NUMBER(3)) FROM DUAL", "ORA-01438"},
        {"SELECT LISTAGG(RPAD(NOME, 3000, 'x'), ',') WITHIN GROUP (ORDER BY ID) FROM APP.MOVIMENTO",
         "ORA-01489"},
        {"SELECT CAST(99.96 AS NUMBER(3,1)) FROM DUAL", "ORA-01438"},
        {"SELECT 1 FROM APP.MOVIMENTO A, APP.MOVIMENTO B WHERE A.ID(+) = B.ID AND B.VALOR(+) = "
         "A.VALOR",
         "ORA-01416"},
        {"SELECT 1 FROM APP.MOVIMENTO A, APP.MOVIMENTO B WHERE A.ID(+) = B.ID(+)", "ORA-01468"},
        {"SELECT 1 FROM APP.MOVIMENTO A, APP.MOVIMENTO B WHERE A.ID = B.ID(+) AND A.ID = 1 OR "
         "A.ID = 2",
         "ORA-01719"},
        {"SELECT 1 FROM APP.MOVIMENTO A, APP.MOVIMENTO B WHERE (A.ID = B.ID(+) OR A.ID = 1)",
         "ORA-01719"},
        {"SELECT 1 FROM APP.MOVIMENTO A, APP.MOVIMENTO B WHERE A.ID = B.ID AND B.ID(+) IN (1, 2)",
         "ORA-01719"},
        {"SELECT A.ID(+) FROM APP.MOVIMENTO A", "ORA-30563"},
        {"SELECT TO_CHAR(DATE '2026-01-01', 'XX') FROM DUAL", "ORA-01821"},
        {"SELECT TO_CHAR(DATA, 'DD/MM/YYYY XX') FROM APP.MOVIMENTO WHERE ID = 1", "ORA-01821"},
        {"SELECT TO_CHAR(1234, '99X9') FROM DUAL", "ORA-01481"},
        {"SELECT NEXT_DAY(DATE '2026-01-01', 'NODAY') FROM DUAL", "ORA-01846"},
        {"SELECT INSTR('a', 'a', 1, 0) FROM DUAL", "ORA-01428"},
        {"SELECT 'a' || RPAD('b', 4000, 'c') FROM DUAL", "ORA-01489"},
        {"SELECT NOME || 'x' || RPAD('b', 3999, 'c') FROM APP.MOVIMENTO WHERE ID = 1", "ORA-01489"},
        {"SELECT 'é' || RPAD('b', 3999, 'c') FROM DUAL", "ORA-01489"},
        {"SELECT CONCAT('a', RPAD('b', 4000, 'c')) FROM DUAL", "ORA-01489"},
        {"SELECT REPLACE(RPAD('a', 2001, 'a'), 'a', 'aa') FROM DUAL", "ORA-01489"},
        {"SELECT TRANSLATE(RPAD('a', 2001, 'a'), 'a', 'é') FROM DUAL", "ORA-01489"},
        {"SELECT LOG(100) FROM DUAL", "ORA-00909"},
        {"SELECT ID FROM APP.MOVIMENTO WHERE LOG(VALOR) > 1", "ORA-00909"},
        {"SELECT LOG(1, 10) FROM DUAL", "ORA-01428"},
        {"SELECT LOG(VALOR - 9, 10) FROM APP.MOVIMENTO WHERE ID = 1", "ORA-01428"},
    };
    // A failed expectation does not stop the loop, so a single run shows all the statements that
    // carry a wrong code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The rows are thrown away; what counts is the message of the error raised while the
        // statement is run or its rows are read.
        const QString message = dbtest::errorOf([&] { server.rows(QString::fromUtf8(c.sql)); });
        // The code must come first in the message; a server message with the code further on fails
        // the check. Text after the code is free to differ between the servers, and the full
        // message is printed when the check fails.
        EXPECT_TRUE(message.startsWith(QLatin1String(c.code))) << qPrintable(message);
    }
}

// Without this the TEST_P bodies would have no parameter to run with. Three tests and two servers
// give six test runs, and the last argument puts the server's name in place of an index at the end
// of each test name. GoogleTest needs those names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Servers, DbOracleCases,
                         ::testing::Values(dbtest::Server::Embedded, dbtest::Server::Postgres),
                         [](const auto& info) { return dbtest::serverName(info.param); });

}  // namespace
