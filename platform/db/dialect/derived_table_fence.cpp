// A derived table whose select list computes per-row subqueries or server routines is kept whole
// (OFFSET 0) rather than pulled up into the query around it.
#include <utility>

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

// Whether the token at `k` starts a subquery or the call of a qualified (schema) routine, whose
// dotted name the SQLite form quotes whole.
bool startsRun(const Tokens& t, int k) {
    const int next = nextSig(t, k);
    if (t[k].isSymbol(QLatin1StringView("("))) return sigWord(t, next, QLatin1StringView("SELECT"));
    return (t[k].kind == TokenKind::Word || t[k].kind == TokenKind::Quoted) &&
           t[k].text.contains(QLatin1Char('.')) && sigIs(t, next, QLatin1StringView("("));
}

// Whether the tokens in [first, last] run a subquery or a routine.
bool runsSomething(const Tokens& t, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (startsRun(t, k)) return true;
    return false;
}

// Whether the select list of the query between `open` and `close` calls a subquery or a
// qualified (schema) routine; -1 when the query is one the server never pulls up or that a
// fence would change (a set operation, its own LIMIT, OFFSET, FETCH or FOR UPDATE).
int costlySelectList(const Tokens& t, int open, int close) {
    bool costly = false, inSelectList = false;
    int depth = 0;
    for (int k = open + 1; k < close; ++k) {
        const Token& tok = t[k];
        if (inSelectList && startsRun(t, k)) costly = true;
        if (tok.isSymbol(QLatin1StringView("("))) {
            ++depth;
        } else if (tok.isSymbol(QLatin1StringView(")"))) {
            --depth;
        } else if (depth == 0 && tok.kind == TokenKind::Word) {
            if (isWordIn(tok, {"UNION", "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "FETCH", "FOR"}))
                return -1;
            if (tok.isWord(QLatin1StringView("SELECT"))) inSelectList = true;
            if (tok.isWord(QLatin1StringView("FROM"))) inSelectList = false;
        }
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

// The name a select item gives its column, in capitals: its alias, or the column it names;
// empty when it has neither.
QString itemName(const Tokens& t, int first, int last) {
    const Token& end = t[last];
    QString name;
    if (end.kind == TokenKind::Quoted)
        name = unquote(end);
    else if (end.kind == TokenKind::Word && !isReserved(end))
        name = end.text;
    else
        return {};
    const int before = prevSig(t, last);
    const bool aliased = before >= first && !sigIs(t, before, QLatin1StringView("."));
    if (!aliased && last != first) return {};
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
}

// The statement around the token at `k`: its first and last token, between semicolons.
std::pair<int, int> statementAround(const Tokens& t, int k) {
    int first = k, last = k;
    while (first > 0 && !t[first - 1].isSymbol(QLatin1StringView(";"))) --first;
    while (last + 1 < int(t.size()) && !t[last + 1].isSymbol(QLatin1StringView(";"))) ++last;
    return {first, last};
}

// Whether a token of `statement` outside [first, last] names `name` (in capitals), as a column
// or an alias, alone or after a qualifier.
bool namedElsewhere(const Tokens& t, std::pair<int, int> statement, int first, int last,
                    const QString& name) {
    for (int k = statement.first; k <= statement.second; ++k) {
        if (k == first) {
            k = last;
            continue;
        }
        if (t[k].kind != TokenKind::Word && t[k].kind != TokenKind::Quoted) continue;
        const QString text = t[k].kind == TokenKind::Quoted ? unquote(t[k]) : t[k].text;
        if (text.mid(text.lastIndexOf(QLatin1Char('.')) + 1).compare(name, Qt::CaseInsensitive) ==
            0)
            return true;
    }
    return false;
}

// Whether `statement` selects all columns of something (`SELECT *`, `D.*`).
bool selectsAll(const Tokens& t, std::pair<int, int> statement) {
    for (int k = statement.first; k <= statement.second; ++k) {
        if (!t[k].isSymbol(QLatin1StringView("*"))) continue;
        const int before = prevSig(t, k);
        if (before < 0 || sigIs(t, before, QLatin1StringView(",")) ||
            sigIs(t, before, QLatin1StringView(".")) || t[before].text.endsWith(QLatin1Char('.')) ||
            isWordIn(t[before], {"SELECT", "DISTINCT", "ALL"}))
            return true;
    }
    return false;
}

// Whether the tokens in [first, last] hold a parameter, which the statement must keep.
bool holdsParameter(const Tokens& t, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (t[k].kind == TokenKind::Parameter) return true;
    return false;
}

// SQLite computes every column of a derived table it keeps whole, named or not (PostgreSQL
// drops those the outer query never reads). A column that runs a subquery or a routine and
// that nothing else in the statement names is given as NULL instead: Oracle does not run it
// either, so neither its cost nor its errors reach the rows. Not under SELECT DISTINCT, where
// every column counts, nor where the statement selects all columns of something, nor where the
// derived table groups or sorts.
void dropUnreadColumns(Tokens& t, int open, int close) {
    int select = nextSig(t, open);
    if (!sigWord(t, select, QLatin1StringView("SELECT"))) return;
    const int first = nextSig(t, select);
    const std::pair<int, int> statement = statementAround(t, open);
    if (first < 0 || isWordIn(t[first], {"DISTINCT", "UNIQUE", "ALL"}) || selectsAll(t, statement))
        return;
    // GROUP BY and ORDER BY may name a column by its place.
    int depth = 0;
    for (int k = first; k < close; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && isWordIn(t[k], {"GROUP", "ORDER"})) return;
    }
    // The select list, item by item up to FROM (the parentheses balance, so depth is 0 again).
    int itemStart = first;
    for (int k = first; k < close; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        const bool fromWord = depth == 0 && t[k].isWord(QLatin1StringView("FROM"));
        if (depth != 0 || !(fromWord || t[k].isSymbol(QLatin1StringView(",")))) continue;
        const int itemEnd = prevSig(t, k);
        if (itemStart < 0 || itemEnd < itemStart) return;  // an empty item: not for us to judge
        const QString name = itemName(t, itemStart, itemEnd);
        int expressionEnd = prevSig(t, itemEnd);
        if (sigWord(t, expressionEnd, QLatin1StringView("AS")))
            expressionEnd = prevSig(t, expressionEnd);
        if (!name.isEmpty() && expressionEnd >= itemStart &&
            runsSomething(t, itemStart, expressionEnd) &&
            !holdsParameter(t, itemStart, expressionEnd) &&
            !namedElsewhere(t, statement, itemStart, itemEnd, name)) {
            t[itemStart] = word(QStringLiteral("NULL"));
            for (int m = itemStart + 1; m <= expressionEnd; ++m) t[m] = Token{TokenKind::Space, {}};
        }
        if (fromWord) return;
        itemStart = nextSig(t, k);
    }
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
        if (target == Target::Sqlite) {
            dropUnreadColumns(t, open, close);
            fences.before(close, {space(), word(QStringLiteral("LIMIT")), space(),
                                  Token{TokenKind::Number, QStringLiteral("-1")}});
        }
        fences.before(close, {space(), word(QStringLiteral("OFFSET")), space(),
                              Token{TokenKind::Number, QStringLiteral("0")}});
    }
    fences.applyTo(t);
}

}  // namespace db::dialect::rewrite
