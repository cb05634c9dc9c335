/*
 * Works in two phases: it scans the token list for each ORDER BY and notes the last token of every
 * sort item lacking its own NULLS, then rebuilds the list once with NULLS FIRST or NULLS LAST
 * after those tokens. Positions are indexes into the original list, so nothing is inserted while
 * scanning.
 */
#include <algorithm>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

// ORDER BY items sort NULLs as Oracle does: last when ascending, first when descending.
void orderNullsOracleStyle(Tokens& t) {
    const int n = static_cast<int>(t.size());
    std::vector<int> depth(n + 1, 0);
    for (int i = 0, d = 0; i < n; ++i) {
        // Stored before the parenthesis counts, so both "(" and ")" differ: in "(ORDER BY f(a))"
        // ORDER and the final ")" have depth 1, while the ")" of f has 2 and cannot end the
        // clause.
        depth[i] = d;
        if (t[i].isSymbol(QLatin1StringView("("))) ++d;
        if (t[i].isSymbol(QLatin1StringView(")"))) --d;
    }
    std::vector<std::pair<int, bool>> inserts;  // token to insert after, whether DESC
    for (int p = 0; p < n; ++p) {
        if (!t[p].isWord(QLatin1StringView("ORDER")) ||
            !sigWord(t, nextSig(t, p), QLatin1StringView("BY")))
            continue;
        const int level = depth[p];
        int last = -1;
        bool hasNulls = false;
        auto finish = [&] {
            // An item with explicit NULLS keeps it.
            if (last >= 0 && !hasNulls)
                inserts.push_back({last, t[last].isWord(QLatin1StringView("DESC"))});
            last = -1;
            hasNulls = false;
        };
        int i = nextSig(t, p) + 1;
        for (; i < n; ++i) {
            const Token& tok = t[i];
            if (tok.isTrivia()) continue;
            if (depth[i] == level) {
                if (tok.isSymbol(QLatin1StringView(")")) || tok.isSymbol(QLatin1StringView(";")) ||
                    isWordIn(tok, {"LIMIT", "OFFSET", "FETCH", "UNION", "INTERSECT", "MINUS",
                                   "EXCEPT", "FOR", "ROWS", "RANGE", "GROUPS"}))
                    break;
                if (tok.isSymbol(QLatin1StringView(","))) {
                    finish();
                    continue;
                }
                if (tok.isWord(QLatin1StringView("NULLS"))) hasNulls = true;
            }
            if (depth[i] < level) break;
            // Trivia never gets here, so the insertion precedes trailing spaces or comments.
            last = i;
        }
        finish();
    }
    if (inserts.empty()) return;
    // An outer ORDER BY records its items before one nested inside them, but the merge below needs
    // ascending indexes.
    std::sort(inserts.begin(), inserts.end());
    Tokens out;
    out.reserve(t.size() + 4 * inserts.size());
    size_t next = 0;
    for (int i = 0; i < n; ++i) {
        out.push_back(std::move(t[i]));
        for (; next < inserts.size() && inserts[next].first == i; ++next) {
            const bool desc = inserts[next].second;
            for (Token add : {space(), word(QStringLiteral("NULLS")), space(),
                              word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"))})
                out.push_back(std::move(add));
        }
    }
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
