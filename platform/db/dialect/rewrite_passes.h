// Token helpers and the passes of the Oracle-dialect rewriter (SQLite and PostgreSQL targets);
// internal to the engine's drivers.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

#include "rewriter.h"
#include "tokenizer.h"

namespace db::dialect::rewrite {

using Tokens = std::vector<Token>;

Token word(const QString& text);
Token symbol(const QString& text);
Token space();
Token quoted(const QString& name);          // "name", quotes doubled
Token stringLiteral(const QString& value);  // 'value', quotes doubled

// Index of the next (previous) significant token, or -1.
int nextSig(const Tokens& t, int i);
int prevSig(const Tokens& t, int i);
bool sigIs(const Tokens& t, int i, QLatin1StringView s);
bool sigWord(const Tokens& t, int i, QLatin1StringView w);
int matchingParen(const Tokens& t, int open);  // the ")" of the "(" at `open`, or -1
// The commas between the parentheses at `open` and `close`, at their own depth.
std::vector<int> argumentCommas(const Tokens& t, int open, int close);
// The call at `i` of one of `names` (not a qualified name's last part): its "(" and ")"; false
// when `i` is no such call.
bool callAt(const Tokens& t, int i, std::initializer_list<const char*> names, int* open,
            int* close);
bool isWordIn(const Token& t, std::initializer_list<const char*> words);
// Whether the token at `k` is a comparison operator (= <> != < <= > >=).
bool isComparison(const Tokens& t, int k);
// Words that end an expression or a list item; never a column, a function or an alias.
bool isReserved(const Token& t);
bool isKnownFunction(const QString& dotted, const QStringList& parameterless);
// Tokens to write into a statement beside its own, gathered by a pass and written in one go.
// Only the insertions are held, not a list per token of the statement: a pass that adds a few
// tokens to a long statement allocates for those few.
class Insertions {
public:
    // `tokens` ahead of (behind) the token at `index`; several at one place keep their order.
    void before(int index, std::initializer_list<Token> tokens);
    void after(int index, std::initializer_list<Token> tokens);
    bool empty() const { return list_.empty(); }
    // Writes them into `t`, in place from its end, moving each of its tokens once.
    void applyTo(Tokens& t);

private:
    struct Insertion {
        int index;
        bool after;
        Token token;
    };
    std::vector<Insertion> list_;
};
// The "(" and ")" of each subquery that is an item of a FROM list (or follows JOIN).
std::vector<std::pair<int, int>> fromListSubqueries(const Tokens& t);

// Parentheses and CASE expressions nested deeper than this are refused before any pass runs,
// so every pass works in bounded depth. SQLite's own parser gives up far earlier.
inline constexpr int kMaxNesting = 256;
// Throws db::Error "Statement too complex: <what>".
[[noreturn]] void throwTooComplex(const QString& what);
// Throws for nesting beyond kMaxNesting.
void checkNesting(const Tokens& t);

// Passes, in the order the rewriter runs them.

// A call of Oracle's functions with a number of arguments Oracle does not take (LOG(n)) is
// refused with ORA-00909.
void checkArgumentCounts(const Tokens& t);

// Names unnamed select-list expressions as Oracle does ("TRIM(USER)"), records quoted
// names and date columns.
void nameSelectLists(Tokens& t, RewriteFacts& facts, const QStringList& parameterless);
// Parameters, '' as NULL, exact division, DATE/TO_DATE literals, DELETE without FROM,
// package calls, parameterless functions, USER, SYSDATE, NVL; for PostgreSQL also $n
// parameters, session tables, MINUS and upper-case quoted names.
Tokens rewriteTokens(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts,
                     Target target = Target::Sqlite, const QStringList& sessionTables = {});
// The (+) outer join as LEFT JOIN; refused with Oracle's codes where Oracle refuses it.
void outerJoinsAsAnsi(Tokens& t, Target target);
// Two text literals compared with each other compare blank-padded: 'a ' = 'a'.
void compareLiteralsBlankPadded(Tokens& t);
// WHERE ROWNUM <= n (< n, = 1) as LIMIT, in a query that neither sorts, groups nor aggregates.
void rownumAsLimit(Tokens& t);
// SQLite: TRIM(LEADING c FROM s), EXTRACT(unit FROM d), CAST(x AS type) and FETCH FIRST n
// ROWS ONLY as calls and LIMIT.
void rewriteOracleForms(Tokens& t);
// PostgreSQL: a subquery in a FROM list gets the alias PostgreSQL 15 requires.
void aliasFromSubqueries(Tokens& t);
// PostgreSQL: the text functions' '' results become NULL.
void emptyTextAsNull(Tokens& t);
// PostgreSQL: TO_CHAR's FM covers the rest of a literal format (a bad one is ORA-01821 or
// ORA-01481), TO_DATE reads YY and RR of a literal format as Oracle does.
void postgresFormatModels(Tokens& t);
// PostgreSQL: a text literal given to a number function (ROUND('2.5')) is read as a number.
void numericLiteralArguments(Tokens& t);
// PostgreSQL: LOG(1, n) is out of range (ORA-01428), not a division by zero.
void logBaseOutOfRange(Tokens& t);
// LISTAGG(x [, d]) [WITHIN GROUP (ORDER BY ...)]: SQLite ora_listagg(x, d, key, order, ...),
// PostgreSQL string_agg with its ORDER BY, both held to 4000 bytes (ORA-01489).
void listaggAsAggregate(Tokens& t, Target target);
// PostgreSQL: SUM and AVG convert text to a number as Oracle does.
void numericAggregates(Tokens& t);
// PostgreSQL: STDDEV and VARIANCE of a single value are 0, as in Oracle.
void oracleSpreadOfOneValue(Tokens& t);
// PostgreSQL: GREATEST and LEAST are NULL when any argument is.
void nullGreatestLeast(Tokens& t);
// ORDER BY items sort NULLs last ascending and first descending.
void orderNullsOracleStyle(Tokens& t);
// A column compared with a numeric string literal compares as a number when it holds one.
void compareNumericLiteralsAsOracle(Tokens& t);
// A column compared with a number literal compares as a number: a text column's value is
// converted, and one that is no number raises ORA-01722.
void compareColumnsWithNumbersAsOracle(Tokens& t, Target target);
// SQLite: a scalar subquery that may give several rows raises ORA-01427 when it does.
void checkSingleRowSubqueries(Tokens& t);
// A derived table whose select list runs subqueries or server routines is not pulled up into
// the query around it (OFFSET 0; on SQLite LIMIT -1 OFFSET 0), so each runs once per row.
void fenceCostlyDerivedTables(Tokens& t, Target target);
// PostgreSQL: set operators run left to right as in Oracle; the queries before an INTERSECT
// that follows a UNION or MINUS are put in parentheses.
void setOperatorsLeftToRight(Tokens& t);
// DECODE to CASE, and || with Oracle's precedence and NULL handling; returns the text.
// PostgreSQL: arithmetic stays as written except exact division.
QString rewriteExpressions(const Tokens& t, Target target = Target::Sqlite);

}  // namespace db::dialect::rewrite
