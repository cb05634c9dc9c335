// LISTAGG(x [, delimiter]) [WITHIN GROUP (ORDER BY ...)] as each server can run it.
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// The parts between the parentheses at `open` and `close`, split at their own commas.
std::vector<std::pair<int, int>> partsBetween(const Tokens& t, int open, int close) {
    std::vector<std::pair<int, int>> parts;
    int start = open + 1;
    for (const int comma : argumentCommas(t, open, close)) {
        parts.emplace_back(start, comma);
        start = comma + 1;
    }
    parts.emplace_back(start, close);
    return parts;
}

void append(Tokens& out, const Tokens& t, std::pair<int, int> part) {
    out.insert(out.end(), t.begin() + part.first, t.begin() + part.second);
}

// An ORDER BY item as ora_listagg takes it: the key, and its order (0 ascending with NULLs
// last, 1 descending with NULLs first, 2 ascending with NULLs first, 3 descending with NULLs
// last).
void appendSortKey(Tokens& out, const Tokens& t, std::pair<int, int> item) {
    int last = prevSig(t, item.second);
    bool descending = false;
    int nulls = -1;  // 1 first, 0 last, -1 as the direction gives
    if (last > item.first && isWordIn(t[last], {"FIRST", "LAST"}) &&
        sigWord(t, prevSig(t, last), QLatin1StringView("NULLS"))) {
        nulls = t[last].isWord(QLatin1StringView("FIRST")) ? 1 : 0;
        last = prevSig(t, prevSig(t, last));
    }
    if (last > item.first && isWordIn(t[last], {"ASC", "DESC"})) {
        descending = t[last].isWord(QLatin1StringView("DESC"));
        last = prevSig(t, last);
    }
    const bool nullsFirst = nulls < 0 ? descending : nulls == 1;
    const int order = descending ? (nullsFirst ? 1 : 3) : (nullsFirst ? 2 : 0);
    out.push_back(symbol(QStringLiteral(",")));
    out.insert(out.end(), t.begin() + item.first, t.begin() + last + 1);
    out.push_back(symbol(QStringLiteral(",")));
    out.push_back(Token{TokenKind::Number, QString::number(order)});
}

}  // namespace

// Embedded server: ora_listagg(x, delimiter, key, order, ...), which sorts what it gathered.
// PostgreSQL: string_agg over x's text (NULL left out) with its ORDER BY, held to VARCHAR2's
// 4000 bytes as || is (ORA-01489):
//   NULLIF(CAST(oracle.varchar2(CAST(string_agg(NULLIF(CONCAT(x), ''), COALESCE(d, '')
//   ORDER BY ...) AS oracle.varchar2), 4004, false) AS text), '')
void listaggAsAggregate(Tokens& t, Target target) {
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        int open = -1, close = -1;
        if (!callAt(t, i, {"LISTAGG"}, &open, &close)) continue;
        const auto args = partsBetween(t, open, close);
        if (args.size() > 2) continue;  // ORA-00909 from the argument counts
        int end = close, orderFrom = -1, orderTo = -1;
        const int within = nextSig(t, close);
        if (sigWord(t, within, QLatin1StringView("WITHIN"))) {
            const int group = nextSig(t, within);
            const int groupOpen = nextSig(t, group);
            const int groupClose = sigWord(t, group, QLatin1StringView("GROUP")) &&
                                           sigIs(t, groupOpen, QLatin1StringView("("))
                                       ? matchingParen(t, groupOpen)
                                       : -1;
            const int order = nextSig(t, groupOpen);
            const int by = nextSig(t, order);
            if (groupClose < 0 || !sigWord(t, order, QLatin1StringView("ORDER")) ||
                !sigWord(t, by, QLatin1StringView("BY")))
                continue;
            orderFrom = by;  // the parts after BY, up to the group's ")"
            orderTo = groupClose;
            end = groupClose;
        }
        Tokens out;
        if (target == Target::Sqlite) {
            out = {word(QLatin1String(functions::kListagg)), symbol(QStringLiteral("("))};
            append(out, t, args[0]);
            out.push_back(symbol(QStringLiteral(",")));
            if (args.size() > 1)
                append(out, t, args[1]);
            else
                out.push_back(word(QStringLiteral("NULL")));
            if (orderFrom >= 0)
                for (const auto& item : partsBetween(t, orderFrom, orderTo))
                    appendSortKey(out, t, item);
            out.push_back(symbol(QStringLiteral(")")));
        } else {
            out =
                tokenize(QStringLiteral("NULLIF(CAST(oracle.varchar2(CAST(string_agg(NULLIF("
                                        "CONCAT("));
            append(out, t, args[0]);
            const Tokens middle = tokenize(QStringLiteral("), ''), COALESCE("));
            out.insert(out.end(), middle.begin(), middle.end());
            if (args.size() > 1)
                append(out, t, args[1]);
            else
                out.push_back(word(QStringLiteral("NULL")));
            out.insert(out.end(), {symbol(QStringLiteral(",")), space(), stringLiteral(QString()),
                                   symbol(QStringLiteral(")"))});
            if (orderFrom >= 0) {
                out.insert(out.end(), {space(), word(QStringLiteral("ORDER")), space(),
                                       word(QStringLiteral("BY"))});
                append(out, t, {orderFrom + 1, orderTo});
            }
            const Tokens tail =
                tokenize(QStringLiteral(") AS oracle.varchar2), 4004, false) AS text), '')"));
            out.insert(out.end(), tail.begin(), tail.end());
        }
        t.erase(t.begin() + i, t.begin() + end + 1);
        t.insert(t.begin() + i, out.begin(), out.end());
    }
}

}  // namespace db::dialect::rewrite
