// SQLite: a scalar subquery of several rows raises ORA-01427 as in Oracle, where SQLite would
// take its first row.
#include <map>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

bool isOperator(const Token& tok) {
    static const QStringList operators = {"=",  "<>", "!=", "<", "<=", ">",
                                          ">=", "+",  "-",  "*", "/",  "||"};
    return tok.kind == TokenKind::Symbol && operators.contains(tok.text);
}

// The clause word at the same depth that a "," at `k` belongs to, or -1.
int clauseOf(const Tokens& t, int k) {
    int depth = 0;
    for (int i = k - 1; i >= 0; --i) {
        if (t[i].isSymbol(QLatin1StringView(")"))) ++depth;
        if (t[i].isSymbol(QLatin1StringView("("))) {
            if (depth == 0) return i;
            --depth;
        }
        if (depth == 0 && isWordIn(t[i], {"SELECT", "FROM", "BY", "SET", "VALUES", "INTO"}))
            return i;
    }
    return -1;
}

bool inExpression(const Tokens& t, int open, int depth);

// Whether what follows `k` is a value of an expression rather than a table, a list of rows or a
// query of its own.
bool valueFollows(const Tokens& t, int k, int depth) {
    if (k < 0 || depth > kMaxNesting) return false;
    const Token& tok = t[k];
    if (tok.kind == TokenKind::Word)
        return isWordIn(tok, {"SELECT", "WHERE", "AND", "OR", "WHEN", "THEN", "ELSE", "HAVING",
                              "BETWEEN", "RETURN"});
    if (isOperator(tok))
        // (a, b) = (SELECT x, y ...) compares rows.
        return !(tok.text == QLatin1String("=") && sigIs(t, prevSig(t, k), QLatin1StringView(")")));
    if (tok.isSymbol(QLatin1StringView("("))) return inExpression(t, k, depth + 1);
    if (tok.isSymbol(QLatin1StringView(","))) {
        const int clause = clauseOf(t, k);
        if (clause < 0) return false;
        if (t[clause].isWord(QLatin1StringView("SELECT"))) return true;
        return t[clause].isSymbol(QLatin1StringView("(")) && inExpression(t, clause, depth + 1);
    }
    return false;
}

// Whether the group opened at `open`, which encloses a subquery, holds values: a call's
// arguments, an IN list, or a parenthesised expression.
bool inExpression(const Tokens& t, int open, int depth) {
    const int before = prevSig(t, open);
    if (before >= 0 && t[before].kind == TokenKind::Word &&
        (!isReserved(t[before]) || isWordIn(t[before], {"IN", "VALUES"})))
        return !t[before].isWord(QLatin1StringView("EXISTS"));
    return valueFollows(t, before, depth);
}

// SELECT MAX(x) FROM ... without GROUP BY, or SELECT x FROM DUAL: one row whatever the data.
bool alwaysOneRow(const Tokens& t, int select, int close) {
    int depth = 0;
    for (int k = select; k < close; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && isWordIn(t[k], {"GROUP", "UNION", "MINUS", "INTERSECT", "EXCEPT"}))
            return false;
    }
    const int first = nextSig(t, select);
    const int open = nextSig(t, first);
    if (first >= 0 && isWordIn(t[first], {"COUNT", "SUM", "MAX", "MIN", "AVG"}) &&
        sigIs(t, open, QLatin1StringView("("))) {
        // The aggregate may carry a name, its own or the one nameSelectLists gave it.
        int after = nextSig(t, matchingParen(t, open));
        if (sigWord(t, after, QLatin1StringView("AS"))) after = nextSig(t, after);
        if (after >= 0 && (t[after].kind == TokenKind::Quoted ||
                           (t[after].kind == TokenKind::Word && !isReserved(t[after]))))
            after = nextSig(t, after);
        return sigWord(t, after, QLatin1StringView("FROM"));
    }
    int from = -1;
    depth = 0;
    for (int k = select; k < close && from < 0; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && t[k].isWord(QLatin1StringView("FROM"))) from = k;
    }
    const int table = nextSig(t, from);
    return from >= 0 && table >= 0 && t[table].isWord(QLatin1StringView("DUAL")) &&
           nextSig(t, table) == close;
}

}  // namespace

void checkSingleRowSubqueries(Tokens& t) {
    std::map<int, Token> before;  // a token to insert before the token at the key
    int n = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (!t[i].isSymbol(QLatin1StringView("("))) continue;
        const int select = nextSig(t, i);
        if (!sigWord(t, select, QLatin1StringView("SELECT"))) continue;
        const int close = matchingParen(t, i);
        if (close < 0 || !valueFollows(t, prevSig(t, i), 0) || alwaysOneRow(t, select, close))
            continue;
        // (WITH ora$rows_n(ora$value) AS (SELECT ...) SELECT ora_single_row(ora$value) FROM
        // ora$rows_n): the named column takes whatever the subquery calls its own. The added
        // text is one token each side, which the later passes leave alone.
        const QString rows = QStringLiteral("ora$rows_%1").arg(++n);
        before[select] = word(QStringLiteral("WITH %1(ora$value) AS (").arg(rows));
        before[close] = word(QStringLiteral(") SELECT %1(ora$value) FROM %2")
                                 .arg(QLatin1String(functions::kSingleRow), rows));
    }
    if (before.empty()) return;
    Tokens out;
    out.reserve(t.size() + before.size());
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (const auto it = before.find(i); it != before.end()) out.push_back(it->second);
        out.push_back(t[i]);
    }
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
