// Passes of the rewriter's PostgreSQL target that the SQLite target does not need.
#include <algorithm>
#include <vector>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

void aliasFromSubqueries(Tokens& t) {
    // The clause each nesting depth is in: a "," continues a FROM list only inside FROM.
    std::vector<bool> inFrom(1, false);
    std::vector<std::pair<int, int>> inserts;  // after token, alias number
    int aliases = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Token& tok = t[i];
        if (tok.isSymbol(QLatin1StringView(")"))) {
            if (inFrom.size() > 1) inFrom.pop_back();
            continue;
        }
        if (tok.kind == TokenKind::Word) {
            if (tok.isWord(QLatin1StringView("FROM")) || tok.isWord(QLatin1StringView("JOIN")))
                inFrom.back() = true;
            else if (isWordIn(tok, {"SELECT", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                    "INTERSECT", "EXCEPT", "MINUS", "ON", "USING", "SET", "VALUES",
                                    "CONNECT", "START", "WINDOW", "RETURNING"}))
                inFrom.back() = false;
            continue;
        }
        if (!tok.isSymbol(QLatin1StringView("("))) continue;
        const int before = prevSig(t, i);
        const bool listed =
            before >= 0 && (t[before].isWord(QLatin1StringView("FROM")) ||
                            t[before].isWord(QLatin1StringView("JOIN")) ||
                            (t[before].isSymbol(QLatin1StringView(",")) && inFrom.back()));
        inFrom.push_back(false);
        if (!listed || !sigWord(t, nextSig(t, i), QLatin1StringView("SELECT"))) continue;
        const int close = matchingParen(t, i);
        if (close < 0) continue;
        const int after = nextSig(t, close);
        const bool aliased =
            after >= 0 && (t[after].kind == TokenKind::Quoted ||
                           (t[after].kind == TokenKind::Word &&
                            (!isReserved(t[after]) || t[after].isWord(QLatin1StringView("AS")))));
        if (!aliased) inserts.push_back({close, ++aliases});
    }
    if (inserts.empty()) return;
    std::sort(inserts.begin(), inserts.end());
    Tokens out;
    out.reserve(t.size() + 2 * inserts.size());
    size_t next = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        out.push_back(std::move(t[i]));
        for (; next < inserts.size() && inserts[next].first == i; ++next) {
            out.push_back(space());
            out.push_back(word(QStringLiteral("vorka_q%1").arg(inserts[next].second)));
        }
    }
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
