// WHERE ... ROWNUM <= n as LIMIT n, in a query that neither sorts nor groups: Oracle numbers
// the rows before it sorts them, so a LIMIT after an ORDER BY would give other rows. Any other
// ROWNUM is left to the server, which refuses it (ORA-00904) rather than give a wrong value.
#include <algorithm>
#include <cmath>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

struct Level {
    int select = -1;  // the level's SELECT
    int end = -1;     // its ")" or the end of the text
};

// The query level `k` is in: from its SELECT to the ")" or end closing it.
Level levelOf(const Tokens& t, int k) {
    Level level;
    int depth = 0;
    for (int i = k - 1; i >= 0 && level.select < 0; --i) {
        if (t[i].isSymbol(QLatin1StringView(")"))) ++depth;
        if (t[i].isSymbol(QLatin1StringView("(")) && depth-- == 0) return level;
        if (depth == 0 && t[i].isWord(QLatin1StringView("SELECT"))) level.select = i;
    }
    depth = 0;
    level.end = static_cast<int>(t.size());
    for (int i = k + 1; i < static_cast<int>(t.size()); ++i) {
        if (t[i].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[i].isSymbol(QLatin1StringView(")")) && depth-- == 0) {
            level.end = i;
            break;
        }
        if (depth == 0 && t[i].isSymbol(QLatin1StringView(";"))) {
            level.end = i;
            break;
        }
    }
    return level;
}

// Whether the level sorts, groups, aggregates, drops duplicates, joins queries or has an OR:
// LIMIT would not mean the same there.
bool limitChangesMeaning(const Tokens& t, const Level& level) {
    int depth = 0;
    for (int i = level.select; i < level.end; ++i) {
        if (t[i].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[i].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth != 0) continue;
        if (isWordIn(t[i], {"ORDER", "GROUP", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT",
                            "OR", "LIMIT", "FETCH", "DISTINCT", "UNIQUE"}))
            return true;
        if (isWordIn(t[i], {"COUNT", "SUM", "AVG", "MAX", "MIN"}) &&
            sigIs(t, nextSig(t, i), QLatin1StringView("(")))
            return true;
    }
    return false;
}

}  // namespace

void rownumAsLimit(Tokens& t) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (!t[i].isWord(QLatin1StringView("ROWNUM"))) continue;
        const int before = prevSig(t, i);
        const int op = nextSig(t, i);
        const int n = nextSig(t, op);
        if (before < 0 || !isWordIn(t[before], {"WHERE", "AND"}) || op < 0 ||
            !(t[op].isSymbol(QLatin1StringView("<=")) || t[op].isSymbol(QLatin1StringView("<")) ||
              t[op].isSymbol(QLatin1StringView("="))) ||
            n < 0 || t[n].kind != TokenKind::Number)
            continue;
        const int after = nextSig(t, n);
        const Level level = levelOf(t, i);
        if (level.select < 0 ||
            (after >= 0 && after < level.end && !sigWord(t, after, QLatin1StringView("AND"))) ||
            limitChangesMeaning(t, level))
            continue;
        const double value = t[n].text.toDouble();
        // ROWNUM = 1 is the first row; ROWNUM = 2 is never true.
        const qint64 limit = t[op].isSymbol(QLatin1StringView("<="))  ? qint64(value)
                             : t[op].isSymbol(QLatin1StringView("<")) ? qint64(std::ceil(value)) - 1
                             : value == 1                             ? 1
                                                                      : 0;
        // The condition goes: "WHERE ROWNUM <= n AND" keeps WHERE, "AND ROWNUM <= n" goes whole;
        // "WHERE ROWNUM <= n" alone takes WHERE with it.
        int from = i, to = n;
        if (sigWord(t, after, QLatin1StringView("AND")) && after < level.end)
            to = after;
        else if (t[before].isWord(QLatin1StringView("AND")) ||
                 t[before].isWord(QLatin1StringView("WHERE")))
            from = before;
        Tokens out(t.begin(), t.begin() + from);
        out.insert(out.end(), t.begin() + to + 1, t.begin() + level.end);
        out.push_back(space());
        out.push_back(word(QStringLiteral("LIMIT")));
        out.push_back(space());
        out.push_back(Token{TokenKind::Number, QString::number(std::max<qint64>(limit, 0))});
        out.push_back(space());
        out.insert(out.end(), t.begin() + level.end, t.end());
        t = std::move(out);
        i = from;
    }
}

}  // namespace db::dialect::rewrite
