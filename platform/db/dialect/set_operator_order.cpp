// PostgreSQL: set operators evaluated left to right, as Oracle does.
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

bool isSetOperator(const Token& tok) {
    return tok.kind == TokenKind::Word && isWordIn(tok, {"UNION", "INTERSECT", "EXCEPT", "MINUS"});
}

// The first token of the chain of queries that the set operator at `op` joins: the SELECT of
// its first query, or the "(" of a first query written in parentheses; -1 when it is neither.
int chainStart(const Tokens& t, int op) {
    int depth = 0;
    int select = -1;      // the SELECT of the query being read, backwards
    int wholeGroup = -1;  // its "(" when the whole query is in parentheses
    int queryEnd = prevSig(t, op);
    for (int k = op - 1; k >= 0; --k) {
        const Token& tok = t[k];
        if (tok.isSymbol(QLatin1StringView(")"))) {
            ++depth;
            continue;
        }
        if (tok.isSymbol(QLatin1StringView("("))) {
            if (depth == 0) break;  // the scope around the chain
            if (--depth == 0 && matchingParen(t, k) == queryEnd) wholeGroup = k;
            continue;
        }
        if (depth != 0 || tok.isTrivia()) continue;
        if (tok.isSymbol(QLatin1StringView(";"))) break;
        if (isSetOperator(tok)) {  // the query before it is the one to read now
            select = wholeGroup = -1;
            queryEnd = prevSig(t, k);
        } else if (tok.isWord(QLatin1StringView("SELECT"))) {
            select = k;
        }
    }
    return select >= 0 ? select : wholeGroup;
}

}  // namespace

// PostgreSQL gives INTERSECT precedence over UNION and EXCEPT; Oracle evaluates all of them
// left to right. Where an INTERSECT follows a UNION, UNION ALL or MINUS of its chain, what
// comes before it is put in parentheses: A UNION B INTERSECT C as (A UNION B) INTERSECT C.
void setOperatorsLeftToRight(Tokens& t) {
    const int n = static_cast<int>(t.size());
    std::vector<int> depth(n + 1, 0);
    for (int i = 0, d = 0; i < n; ++i) {
        if (t[i].isSymbol(QLatin1StringView(")"))) --d;
        depth[i] = d;
        if (t[i].isSymbol(QLatin1StringView("("))) ++d;
    }
    Insertions added;
    for (int i = 0; i < n; ++i) {
        if (!t[i].isWord(QLatin1StringView("INTERSECT"))) continue;
        // Another operator of the chain since its start or the INTERSECT before (which has
        // already put what precedes it in parentheses where needed).
        bool otherBefore = false;
        for (int k = i - 1; k >= 0 && depth[k] >= depth[i]; --k) {
            if (depth[k] != depth[i] || !isSetOperator(t[k])) continue;
            otherBefore = !t[k].isWord(QLatin1StringView("INTERSECT"));
            break;
        }
        if (!otherBefore) continue;
        const int start = chainStart(t, i);
        if (start < 0) continue;
        added.before(start, {symbol(QStringLiteral("("))});
        added.before(i, {symbol(QStringLiteral(")")), space()});
    }
    added.applyTo(t);
}

}  // namespace db::dialect::rewrite
