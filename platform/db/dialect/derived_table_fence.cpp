// A derived table whose select list computes per-row subqueries or server routines is kept whole
// (OFFSET 0) rather than pulled up into the query around it.
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// Words after which a derived table, sole item of its FROM list, leaves its query block nothing
// that the server could push down into it.
bool endsFromList(const Tokens& t, int k) {
    return k < 0 || t[k].isSymbol(QLatin1StringView(")")) ||
           t[k].isSymbol(QLatin1StringView(";")) ||
           isWordIn(t[k], {"GROUP", "ORDER", "HAVING", "WINDOW", "UNION", "INTERSECT", "EXCEPT"});
}

// The significant token after a derived table's alias (or after its ")" when it has none).
int afterAlias(const Tokens& t, int close) {
    int k = nextSig(t, close);
    if (sigWord(t, k, QLatin1StringView("AS"))) k = nextSig(t, k);
    if (k >= 0 &&
        (t[k].kind == TokenKind::Quoted || (t[k].kind == TokenKind::Word && !isReserved(t[k]))))
        k = nextSig(t, k);
    return k;
}

// Whether the select list of the query between `open` and `close` calls a subquery or a
// qualified (schema) routine; -1 when the query is one the server never pulls up or that a
// fence would change (a set operation, its own LIMIT, OFFSET, FETCH or FOR UPDATE).
int costlySelectList(const Tokens& t, int open, int close) {
    bool costly = false, inSelectList = false;
    int depth = 0;
    for (int k = open + 1; k < close; ++k) {
        const Token& tok = t[k];
        if (tok.isSymbol(QLatin1StringView("("))) {
            if (inSelectList && sigWord(t, nextSig(t, k), QLatin1StringView("SELECT")))
                costly = true;
            ++depth;
        } else if (tok.isSymbol(QLatin1StringView(")"))) {
            --depth;
        } else if (depth == 0 && tok.kind == TokenKind::Word) {
            if (isWordIn(tok, {"UNION", "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "FETCH", "FOR"}))
                return -1;
            if (tok.isWord(QLatin1StringView("SELECT"))) inSelectList = true;
            if (tok.isWord(QLatin1StringView("FROM"))) inSelectList = false;
        }
        // A routine's dotted name, also once quoted whole for SQLite.
        if (inSelectList && (tok.kind == TokenKind::Word || tok.kind == TokenKind::Quoted) &&
            tok.text.contains(QLatin1Char('.')) && sigIs(t, nextSig(t, k), QLatin1StringView("(")))
            costly = true;
    }
    return costly ? 1 : 0;
}

// Whether the query block around the derived table opened at `open` computes a window function
// ahead of it: SQLite never pulls a derived table up into such a query, so it needs no fence.
bool outerBlockHasWindow(const Tokens& t, int open) {
    int depth = 0;
    for (int k = open - 1; k >= 0; --k) {
        if (t[k].isSymbol(QLatin1StringView(")"))) {
            ++depth;
        } else if (t[k].isSymbol(QLatin1StringView("("))) {
            if (depth-- == 0) return false;
        } else if (depth == 0 && t[k].isSymbol(QLatin1StringView(";"))) {
            return false;
        } else if (depth == 0 && t[k].kind == TokenKind::Word) {
            if (t[k].isWord(QLatin1StringView("OVER"))) return true;
            if (isWordIn(t[k], {"UNION", "INTERSECT", "EXCEPT", "MINUS"})) return false;
        }
    }
    return false;
}

}  // namespace

void fenceCostlyDerivedTables(Tokens& t, Target target) {
    // Both servers pull a derived table up into its outer query and then write each of its
    // expressions into every place the outer query names the column: a per-row subquery named
    // twice runs twice per row (the analysis statement's head sums, named in five of its
    // sums, ran five times per row on SQLite). An OFFSET keeps it a subquery that computes
    // each once; the rows are the same. SQLite takes OFFSET only after a LIMIT, and -1 is no
    // limit; it costs a step per row, so it is left out where SQLite would not pull up anyway.
    // Only where the derived table is the sole item of its FROM list and no WHERE follows, so
    // no condition could have been pushed down into it.
    Insertions fences;  // ahead of the ")" of each derived table to fence
    for (const auto& [open, close] : fromListSubqueries(t)) {
        if (!sigWord(t, prevSig(t, open), QLatin1StringView("FROM")) ||
            !endsFromList(t, afterAlias(t, close)) || costlySelectList(t, open, close) != 1 ||
            (target == Target::Sqlite && outerBlockHasWindow(t, open)))
            continue;
        if (target == Target::Sqlite)
            fences.before(close, {space(), word(QStringLiteral("LIMIT")), space(),
                                  Token{TokenKind::Number, QStringLiteral("-1")}});
        fences.before(close, {space(), word(QStringLiteral("OFFSET")), space(),
                              Token{TokenKind::Number, QStringLiteral("0")}});
    }
    fences.applyTo(t);
}

}  // namespace db::dialect::rewrite
