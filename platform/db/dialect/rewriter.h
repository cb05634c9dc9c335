// Token-level rewriting of one Oracle-dialect statement into SQLite's or PostgreSQL's dialect.
// A pure function of its input: it runs nothing and records what it learnt about the statement.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace db::dialect {

struct RewriteFacts {
    // Parameter names in capitals, without the colon, in order of first appearance.
    QStringList parameters;
    // Result column names given as quoted identifiers; they keep their letter case. Other
    // plain names come back in capitals, as Oracle returns them.
    QSet<QString> quotedNames;
    // Result columns, by name in capitals, whose values are dates: mapped to an empty text
    // when they always are (SYSDATE, TO_DATE, DATE literal), or to the parameter name whose
    // bound type decides (":DATA_INICIAL P_DATA_INICIAL").
    QHash<QString, QString> dateColumns;
    // Result columns, by name in capitals, that are text whatever they hold (TO_CHAR of a date
    // in the form dates are stored in).
    QSet<QString> textColumns;
    // PostgreSQL: values of parameters the rewriter made of literals (a role's password), by
    // name. Kept in memory for the call only; never part of the statement text.
    QHash<QString, QString> literalParameters;
};

// The dialect written.
enum class Target { Sqlite, Postgres };

struct RewriteResult {
    QString sql;
    RewriteFacts facts;
    // PostgreSQL: the steps of an anonymous block, each a statement with parameters $1.. of
    // its own, run in order, all or nothing. `sql` then shows them joined by ";".
    std::vector<RewriteResult> steps;
};

// Names of the SQL functions the rewritten text calls; the driver registers them.
namespace functions {
inline constexpr const char* kUser = "ora_user";
// SYSDATE becomes this parameter, bound with the local time when the statement runs, so it
// is fixed for the whole statement however its rows are fetched.
inline constexpr const char* kSysdateParameter = "ORA$SYSDATE";
inline constexpr const char* kConcat = "ora_concat";
inline constexpr const char* kToDate = "ora_to_date";
inline constexpr const char* kInvalidNumber = "ora_invalid_number";  // raises ORA-01722
// ora_arith(a, '+', b, '*', c, ...): Oracle's arithmetic and ||, left to right.
inline constexpr const char* kArithmetic = "ora_arith";
// ora_decode(x, s1, s2, ...): position of the first search value matching x, NULL matching
// NULL; 0 when none does.
inline constexpr const char* kDecode = "ora_decode";
// ora_extract('YEAR', d): EXTRACT(YEAR FROM d).
inline constexpr const char* kExtract = "ora_extract";
// ora_is_number(x): 1 when x is NULL, a number or text that reads as one; else ORA-01722.
inline constexpr const char* kIsNumber = "ora_is_number";
// ora_number_cast(x, precision, scale): CAST(x AS NUMBER(precision, scale)).
inline constexpr const char* kNumberCast = "ora_number_cast";
// ora_listagg(x, delimiter, key, order, ...), an aggregate: LISTAGG ... WITHIN GROUP (ORDER BY).
inline constexpr const char* kListagg = "ora_listagg";
// ora_single_row(x), an aggregate: x of the only row, NULL of none, ORA-01427 for more.
inline constexpr const char* kSingleRow = "ora_single_row";
}  // namespace functions

// `parameterlessFunctions`: dotted names of server functions called without parentheses.
// Throws db::Error for a TO_DATE literal that does not match its format, a comment, string
// or quoted name left open, nesting deeper than the rewriter follows, and a "/" without its
// left operand.
// `sessionTables`: dotted names in capitals of the connection's private tables (PostgreSQL:
// they become pg_temp.<table>).
RewriteResult rewriteStatement(QStringView oracleSql, const QStringList& parameterlessFunctions,
                               Target target = Target::Sqlite,
                               const QStringList& sessionTables = {});

}  // namespace db::dialect
