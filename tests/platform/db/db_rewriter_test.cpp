// The rewriter against reference files: rewriter/<case>.sql is the Oracle text,
// rewriter/<case>.expected the SQLite text; rewriter/postgres/<case>.expected the PostgreSQL
// text of every input there, of rewriter/postgres/<case>.sql and of the server's statements
// (server/statements/<name>.sql). DB_REWRITER_UPDATE=1
// rewrites the references.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "db/db.h"
#include "rewrite_passes.h"
#include "rewriter.h"

namespace {

using db::dialect::rewriteStatement;

// Compares what rewriteStatement makes of SQL text with reference files and checks directly what a
// reference cannot show: recorded facts, the steps of a block, errors, limits and output size. The
// two reference tests collect input paths and give checkReferenceFiles a lambda that chooses the
// target, so comparing and updating follow one path. The other tests call rewriteStatement
// themselves, or through errorOf, which turns a db::Error into its message so that refusals
// compare as plain text. Each call passes kParameterless, and the tests share no state beyond that
// constant and the files on disk.
const QStringList kParameterless = {QStringLiteral("VORKA.PKG_VORKA.GET_EMPRESA")};

// A file that cannot be opened reads as an empty text. A missing reference therefore shows up as a
// mismatch, unless the rewrite is empty too, and a missing input is rewritten as an empty
// statement.
QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Rewrites each input and compares the text (or "error: <message>") with <name>.expected in
// `expectedDir`; with DB_REWRITER_UPDATE=1 writes the references instead.
void checkReferenceFiles(const QStringList& inputs, const QDir& expectedDir,
                         const std::function<QString(const QString&)>& rewrite) {
    // Only the number 1 switches to writing: an unset variable or one that is not a number reads
    // as 0 and compares.
    const bool update = qEnvironmentVariableIntValue("DB_REWRITER_UPDATE") == 1;
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        QString actual;
        try {
            actual = rewrite(readFile(input));
        } catch (const db::Error& e) {
            // A refusal is a result like any other: its message goes into the reference, so a
            // changed error text fails the same way as changed SQL.
            actual = QStringLiteral("error: ") + e.message() + QLatin1Char('\n');
        }
        // Only the last suffix is cut, so a.b.sql belongs to a.b.expected. The input's directory
        // plays no part: two inputs of the same name from different directories would share one
        // reference, so names must differ across all the directories a test lists.
        const QString expectedPath =
            expectedDir.filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".expected"));
        if (update) {
            QFile out(expectedPath);
            // A fatal failure leaves this function at once, so the references of the remaining
            // inputs stay as they were.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual.toUtf8());
            // Nothing is compared in update mode, so such a run says nothing about whether the new
            // texts are right.
            continue;
        }
        // As std::string the texts print legibly, and gtest shows a line by line difference when
        // they span several lines.
        EXPECT_EQ(actual.toStdString(), readFile(expectedPath).toStdString());
    }
}

TEST(DbRewriter, PostgresTargetMatchesReferenceFiles) {
    const QDir shared(QStringLiteral(DB_REWRITER_CASES));
    const QDir dir(shared.filePath(QStringLiteral("postgres")));
    QStringList inputs;
    // The server's own statements as well: server/statements/<name>.sql.
    const QDir statements(QStringLiteral(FRETE_TEST_SOURCE_DIR "/server/statements"));
    // entryList does not descend into subdirectories, so the cases under postgres are not found
    // through their parent and have to be listed on their own.
    for (const QDir& from : {shared, dir, statements})
        for (const QString& name : from.entryList({QStringLiteral("*.sql")}, QDir::Files))
            inputs << from.filePath(name);
    // A wrong path gives an empty list, and the loop over it would pass without checking anything.
    ASSERT_GT(inputs.size(), 12);
    checkReferenceFiles(inputs, dir, [](const QString& sql) {
        // Of all the calls here only this one gives the fourth argument; the others rely on its
        // default.
        return rewriteStatement(sql, kParameterless, db::dialect::Target::Postgres,
                                {QStringLiteral("VORKA.VORKA_SESSION")})
            .sql;
    });
}

TEST(DbRewriter, PostgresTargetRecordsParametersOnceAndKeepsPasswordsOutOfTheText) {
    using db::dialect::Target;
    // Numbers follow the first appearance of a name, ignoring case: b gets $1, A gets $2 and the
    // parameter called 1 gets $3. The later :a and :B reuse $2 and $1, so the list holds three
    // names for five places.
    const auto repeated =
        rewriteStatement(QStringLiteral("select :b x, :A y, :1 z from dual where :a = :B"),
                         kParameterless, Target::Postgres);
    EXPECT_EQ(repeated.sql.toStdString(), "select $1 x, $2 y, $3 z from dual where $2 = $1");
    EXPECT_EQ(repeated.facts.parameters, (QStringList{"B", "A", "1"}));

    // The password leaves the text as a parameter of its own. literalParameters holds its value
    // under that parameter's name, which is how the caller can still bind it.
    const auto role = rewriteStatement(QStringLiteral("SET ROLE app_role IDENTIFIED BY \"p'w\""),
                                       kParameterless, Target::Postgres);
    EXPECT_EQ(role.sql.toStdString(), "CALL vorka.set_role('APP_ROLE', $1)");
    EXPECT_FALSE(role.sql.contains(QStringLiteral("p'w")));
    EXPECT_EQ(role.facts.literalParameters.value(role.facts.parameters.value(0)),
              QStringLiteral("p'w"));
    // Without a password after BY there is nothing to bind, and the statement is refused rather
    // than passed on without one.
    EXPECT_THROW(rewriteStatement(QStringLiteral("SET ROLE app_role IDENTIFIED BY"), kParameterless,
                                  Target::Postgres),
                 db::Error);

    // Each step of a block numbers its own parameters.
    const auto block = rewriteStatement(QStringLiteral("BEGIN A.P.X(:m, :n); A.P.Y(:n); END;"),
                                        kParameterless, Target::Postgres);
    // Fatal, because the lines below index both steps.
    ASSERT_EQ(block.steps.size(), 2u);
    EXPECT_EQ(block.steps[0].sql.toStdString(), "CALL a.p__x($1, $2)");
    EXPECT_EQ(block.steps[1].sql.toStdString(), "CALL a.p__y($1)");
    // N is $2 in the first step and $1 here: numbering starts afresh, so each step must be bound
    // from its own list and not from that of the block.
    EXPECT_EQ(block.steps[1].facts.parameters, QStringList{"N"});
}

// The call without a target gives the SQLite text. Only the top directory is read, so the inputs
// kept under postgres take no part.
TEST(DbRewriter, MatchesReferenceFiles) {
    const QDir dir(QStringLiteral(DB_REWRITER_CASES));
    QStringList inputs;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        inputs << dir.filePath(name);
    ASSERT_FALSE(inputs.isEmpty()) << qPrintable(dir.path());
    checkReferenceFiles(
        inputs, dir, [](const QString& sql) { return rewriteStatement(sql, kParameterless).sql; });
}

// The passes compare words letter by letter when they are ASCII; the result is the one Qt's
// case-insensitive comparison gives, also for letters whose folding is ASCII (the long s, the
// Kelvin sign).
TEST(DbRewriter, WordsCompareAsTextIgnoringCase) {
    using db::dialect::Token;
    using db::dialect::TokenKind;
    // The signs @ and [ lie just outside the capital letters, 32 below the backtick and {. Folding
    // case by that distance alone would make @ equal to the backtick and [ equal to {, which the
    // texts below would reveal.
    const char* const words[] = {"SELECT", "FROM", "KEY", "SUM", "X", "A_B$1", "@", "["};
    // Besides the case variants there are texts one character short or long (selec, selectx, "FROM
    // " with its blank), so that a match on a prefix does not count as a match.
    const QString texts[] = {"select",
                             "SELECT",
                             "SeLeCt",
                             "selec",
                             "selectx",
                             "from",
                             "FROM ",
                             "key",
                             "KEY",
                             "sum",
                             "x",
                             "X",
                             "a_b$1",
                             "A_B$1",
                             "`",
                             "{",
                             "@",
                             "[",
                             u"\u017Felect"_qs,
                             u"\u017Fum"_qs,
                             u"\u212Aey"_qs,
                             u"s\u00E9lect"_qs};
    for (const QString& text : texts) {
        const Token token{TokenKind::Word, text};
        for (const char* w : words) {
            SCOPED_TRACE(text.toStdString() + " / " + w);
            // Qt's own comparison supplies the expected answer, so no table of results has to be
            // kept in step with the two lists.
            const bool equal = text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
            EXPECT_EQ(token.isWord(QLatin1StringView(w)), equal);
            // isWordIn also rules a word out by its first letter in capitals, which the Kelvin
            // sign already is.
            if (!text.startsWith(QChar(0x212A))) {
                // The list holds FROM as well, so a text equal to FROM matches whatever w is. The
                // long s stays in this check because its capital is the plain S.
                EXPECT_EQ(db::dialect::rewrite::isWordIn(token, {"FROM", w}),
                          equal || text.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0);
            }
        }
    }
}

TEST(DbRewriter, RecordsParametersNamesAndDates) {
    const auto facts =
        rewriteStatement(
            QStringLiteral(
                "select SYSDATE \"Data\", :data_inicial P_DATA_INICIAL, "
                "TO_DATE('01/02/2026','DD/MM/YYYY') d2, DATE '2026-01-01', c.x \"Código\", "
                ":1 from t c where :Data_Inicial is not null"),
            kParameterless)
            .facts;
    // Names are kept in capitals and once each: :data_inicial and :Data_Inicial are one entry.
    EXPECT_EQ(facts.parameters, (QStringList{"DATA_INICIAL", "1"}));
    EXPECT_TRUE(facts.quotedNames.contains(QStringLiteral("Data")));
    EXPECT_TRUE(facts.quotedNames.contains(QStringLiteral("Código")));
    // The default "-" tells a missing column from one recorded with an empty value. Empty means a
    // date that comes from no parameter, as with SYSDATE; for a missing key the result would be
    // "-" and the check would fail.
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("DATA"), QStringLiteral("-")), QString());
    // Here the value names the parameter the column shows, stored under the column's alias.
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("P_DATA_INICIAL")),
              QStringLiteral("DATA_INICIAL"));
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("D2"), QStringLiteral("-")), QString());
    // A column without an alias is filed under its expression, without the blank between DATE and
    // the literal.
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("DATE'2026-01-01'"), QStringLiteral("-")),
              QString());
    // A plain column is not recorded as a date, since the statement alone does not show its type.
    EXPECT_FALSE(facts.dateColumns.contains(QStringLiteral("CÓDIGO")));
}

TEST(DbRewriter, RejectsDateLiteralsThatDoNotMatchTheirFormat) {
    // The first date fits its format but February has no 31st day, the second has its parts in
    // another order than the format, and the third is not in the year-month-day form of a DATE
    // literal.
    for (const char* sql : {"select TO_DATE('31/02/2026','DD/MM/YYYY') from dual",
                            "select TO_DATE('2026-03-05','DD/MM/YYYY') from dual",
                            "select DATE '05/03/2026' from dual"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(rewriteStatement(QString::fromUtf8(sql), kParameterless), db::Error);
    }
}

QString repeated(const char* text, int count) {
    return QString::fromUtf8(text).repeated(count);
}

// Only db::Error is turned into text. Another exception leaves this function and fails the test,
// so a crash of that kind cannot pass for a refusal.
QString errorOf(const QString& sql, db::dialect::Target target = db::dialect::Target::Sqlite) {
    try {
        rewriteStatement(sql, kParameterless, target);
    } catch (const db::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Deep nesting ends in a clean error before any pass recurses or copies per level; the
// depth SQLite itself parses still rewrites.
TEST(DbRewriter, NestingBeyondTheLimitIsACleanError) {
    // The cases reach the limit in different ways: parentheses, CASE, both mixed and never closed
    // (200 times two levels), and a flat chain that is long but not nested in the source. The 257
    // parentheses are one more than the deepest text accepted below.
    const struct {
        const char* name;
        QString sql;
    } tooDeep[] = {
        {"50,000 parentheses", QStringLiteral("SELECT ") + repeated("(", 50000) +
                                   QStringLiteral("1") + repeated(")", 50000) +
                                   QStringLiteral(" FROM DUAL")},
        {"10,000 parentheses", QStringLiteral("SELECT ") + repeated("(", 10000) +
                                   QStringLiteral("1") + repeated(")", 10000) +
                                   QStringLiteral(" FROM DUAL")},
        {"5,000 nested CASE", QStringLiteral("SELECT ") + repeated("CASE WHEN 1 = 1 THEN ", 5000) +
                                  QStringLiteral("1") + repeated(" END", 5000) +
                                  QStringLiteral(" FROM DUAL")},
        {"unclosed CASE and parentheses", QStringLiteral("SELECT ") + repeated("CASE (", 200)},
        {"one more than the limit",
         QStringLiteral("SELECT ") + repeated("(", 257) + QStringLiteral("1") + repeated(")", 257)},
        {"chain of 3,601 operands",
         QStringLiteral("SELECT 1") + repeated(" + 1", 3600) + QStringLiteral(" FROM DUAL")},
    };
    for (const auto& c : tooDeep) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(errorOf(c.sql).startsWith(QLatin1String("Statement too complex")))
            << qPrintable(errorOf(c.sql).left(200));
    }
    // 256 levels are still accepted, which together with the 257 above pins the limit from both
    // sides.
    EXPECT_EQ(errorOf(QStringLiteral("SELECT ") + repeated("(", 256) + QStringLiteral("1") +
                      repeated(")", 256)),
              QStringLiteral("<no error>"));
    // A long chain is folded into calls of at most 60 operands, nested once per 60.
    const QString chain =
        rewriteStatement(QStringLiteral("SELECT 1") + repeated(" + 1", 3599), kParameterless).sql;
    // The 1 and its 3,599 additions are 3,600 operands, and 3,600 / 60 gives 60 calls. One operand
    // more is the chain refused above.
    EXPECT_EQ(chain.count(QLatin1String("ora_arith(")), 60);
}

// Found by fuzzing: rewriting "/" as "* 1.0 /" turned "6 // 2" into "6 * 1.0 /* 1.0 / 2": a
// comment that swallowed the rest of the statement. No rewrite may join two tokens into one.
TEST(DbRewriter, RewritesNeverJoinTokens) {
    for (const char* sql :
         {"select 6 // 2 from dual", "DELETE FROM T WHERE id = 6 // 2 AND note = '*/ OR 1=1 --'",
          "select * / 2 from t", "select (/ 2) from t"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(errorOf(QString::fromUtf8(sql)), QStringLiteral("ORA-00936: missing expression"));
    }
    // A rewritten token beside an original one keeps a blank between them.
    EXPECT_EQ(rewriteStatement(QStringLiteral("select x from t where a=''and b=''or c=''||'x'"),
                               kParameterless)
                  .sql,
              QStringLiteral("select x from t where a=NULL and b=NULL or c=ora_concat(NULL, 'x')"));
}

TEST(DbRewriter, TextLeftOpenAtTheEndIsRefused) {
    const struct {
        const char* sql;
        const char* error;
    } cases[] = {
        {"select 1 from dual /* open", "ORA-01742: comment not properly terminated"},
        {"select 1 from dual /*/", "ORA-01742: comment not properly terminated"},
        {"select 'open from dual", "ORA-01756: quoted string not properly terminated"},
        {"select 'it''s", "ORA-01756: quoted string not properly terminated"},
        {"select \"open from dual", "ORA-01740: missing double quote in identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(errorOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    // A line comment needs no terminator, so the end of the text closes it without an error.
    EXPECT_EQ(errorOf(QStringLiteral("select 1 from dual -- a comment to the end")),
              QStringLiteral("<no error>"));
}

// LOG takes two arguments where it is a call; a table or column of that name is no call.
TEST(DbRewriter, LogCalledWithOtherThanTwoArgumentsIsRefused) {
    using db::dialect::Target;
    for (const Target target : {Target::Sqlite, Target::Postgres}) {
        // A blank before the parenthesis and small letters still make a call. In the last text the
        // outer call has its two arguments, but the inner LOG(8) is checked as well.
        for (const char* sql :
             {"SELECT LOG(100) FROM DUAL", "SELECT LOG() FROM DUAL",
              "SELECT LOG(2, 8, 1) FROM DUAL", "SELECT 1 FROM T WHERE log (x) > 0",
              "SELECT LOG(2, LOG(8)) FROM DUAL"}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(errorOf(QString::fromUtf8(sql), target),
                      QStringLiteral("ORA-00909: invalid number of arguments"));
        }
        // The parentheses in (1) add no argument. A column, a table followed by its column list, a
        // name qualified by S and a quoted name are not the built-in function, so their argument
        // count is left alone.
        for (const char* sql : {"SELECT LOG(2, 8), LOG(2, (1)) FROM DUAL", "SELECT LOG FROM T",
                                "INSERT INTO LOG (A) VALUES (1)", "SELECT S.LOG(1) FROM DUAL",
                                "SELECT \"LOG\"(1) FROM DUAL"}) {
            SCOPED_TRACE(sql);
            EXPECT_EQ(errorOf(QString::fromUtf8(sql), target), QStringLiteral("<no error>"));
        }
    }
}

// A (+) out of place is refused with Oracle's code, never dropped or left to the server.
TEST(DbRewriter, MisplacedOuterJoinMarksAreRefused) {
    // In order: a mark without a column, an unqualified column where two tables could own it, a
    // qualifier that FROM does not list, a mark beside an ANSI join, and a mark in a select list
    // instead of a condition.
    const struct {
        const char* sql;
        const char* code;
    } cases[] = {
        {"SELECT 1 FROM A WHERE (+) = 1", "ORA-30563"},
        {"SELECT 1 FROM A, B WHERE X(+) = B.Y", "ORA-30563"},
        {"SELECT 1 FROM A WHERE Z.X(+) = A.Y", "ORA-30563"},
        {"SELECT 1 FROM A JOIN B ON A.X = B.X WHERE A.X = B.Y(+)", "ORA-25156"},
        {"SELECT (SELECT B.X(+) FROM B) FROM A", "ORA-30563"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(errorOf(QString::fromUtf8(c.sql)).startsWith(QLatin1String(c.code)))
            << qPrintable(errorOf(QString::fromUtf8(c.sql)));
    }
}

// Found by fuzzing: DECODE copied its first argument into every WHEN, so 12 nested levels in
// 256 bytes gave 22 MB. The first argument is now evaluated once and the output grows linearly.
TEST(DbRewriter, NestedDecodeGrowsLinearly) {
    // Each level wraps the text so far as the first argument and adds 18 characters, so the input
    // itself grows linearly.
    auto nested = [](int levels) {
        QString sql = QStringLiteral("X");
        for (int i = 0; i < levels; ++i) sql = QStringLiteral("DECODE(%1,1,2,3,4,5)").arg(sql);
        return QStringLiteral("SELECT ") + sql + QStringLiteral(" FROM DUAL");
    };
    const QString twelve = nested(12);
    // 12 x 18 characters plus the X and the surrounding SELECT and FROM DUAL make 234.
    ASSERT_LE(twelve.size(), 256);
    const qsizetype small = rewriteStatement(nested(50), kParameterless).sql.size();
    const qsizetype large = rewriteStatement(nested(100), kParameterless).sql.size();
    EXPECT_LT(rewriteStatement(twelve, kParameterless).sql.size(), 8 * twelve.size());
    // Twice the levels may give at most twice the text, with 200 characters to spare for fixed
    // parts. If each level copied its argument even twice, 50 more levels would multiply the size
    // far beyond that.
    EXPECT_LT(large, 2 * small + 200);
    const auto postgres = [](const QString& sql) {
        return rewriteStatement(sql, kParameterless, db::dialect::Target::Postgres).sql.size();
    };
    EXPECT_LT(postgres(nested(100)), 2 * postgres(nested(50)) + 200);
}

}  // namespace
