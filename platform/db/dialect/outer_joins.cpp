// Oracle's outer join marker: `FROM A, B WHERE A.ID = B.A_ID(+) AND B.KIND(+) = 'X'` as
// `FROM A LEFT JOIN B ON A.ID = B.A_ID AND B.KIND = 'X'`, the conditions that name B with the
// marker moving into B's ON clause.
#include <QHash>
#include <QSet>
#include <algorithm>

#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

[[noreturn]] void refuse(int code, const char* text) {
    throw Error(
        QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(QLatin1String(text)),
        code);
}

// Whether "(+)" starts at `open`: the three significant tokens "(", "+", ")".
bool markerAt(const Tokens& t, int open) {
    if (!t[open].isSymbol(QLatin1StringView("("))) return false;
    const int plus = nextSig(t, open);
    return sigIs(t, plus, QLatin1StringView("+")) &&
           sigIs(t, nextSig(t, plus), QLatin1StringView(")"));
}

bool endsWhere(const Token& tok) {
    return tok.isSymbol(QLatin1StringView(";")) ||
           isWordIn(tok, {"GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                          "CONNECT", "START", "FETCH", "FOR", "LIMIT"});
}

// A range of tokens [from, to).
struct Range {
    int from, to;
};

// The items of a list at its own depth, split where `splits(k)` says.
template <typename Split>
std::vector<Range> splitAt(const Tokens& t, Range r, Split splits) {
    std::vector<Range> items;
    int depth = 0, start = r.from;
    for (int k = r.from; k < r.to; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && splits(k)) {
            items.push_back({start, k});
            start = k + 1;
        }
    }
    items.push_back({start, r.to});
    return items;
}

QString textOf(const Tokens& t, Range r, bool dropMarkers = false) {
    QString text;
    for (int k = r.from; k < r.to; ++k) {
        if (dropMarkers && markerAt(t, k)) {
            k = nextSig(t, nextSig(t, k));
            continue;
        }
        text += t[k].text;
    }
    return text.trimmed();
}

QString nameOf(const Token& tok) {
    return (tok.kind == TokenKind::Quoted ? unquote(tok) : tok.text).toUpper();
}

// The name a FROM item is referred to by: its alias, or its table's last name part.
QString itemName(const Tokens& t, Range r) {
    int last = -1;
    for (int k = r.from; k < r.to; ++k)
        if (!t[k].isTrivia()) last = k;
    return last < 0 ? QString() : nameOf(t[last]);
}

// One condition of the WHERE clause and the tables it names.
struct Condition {
    Range range;
    QString outer;         // the table marked (+), or empty
    QSet<QString> others;  // the other tables it qualifies columns with
};

Condition readCondition(const Tokens& t, Range r) {
    Condition c{r, {}, {}};
    bool orIn = false;
    for (int k = r.from; k < r.to; ++k) {
        // A subquery's marks are its own, rewritten with its block.
        if (t[k].isSymbol(QLatin1StringView("(")) &&
            sigWord(t, nextSig(t, k), QLatin1StringView("SELECT"))) {
            k = std::max(k, matchingParen(t, k));
            continue;
        }
        if (markerAt(t, k)) {
            // The marked column is qualified: table "." column "(+)".
            const int column = prevSig(t, k);
            const int dot = prevSig(t, column);
            if (!sigIs(t, dot, QLatin1StringView(".")) || prevSig(t, dot) < r.from)
                refuse(30563,
                       "outer join operator (+) is not allowed here (qualify the column "
                       "with its table)");
            const QString table = nameOf(t[prevSig(t, dot)]);
            if (!c.outer.isEmpty() && c.outer != table)
                refuse(1468, "a predicate may reference only one outer-joined table");
            c.outer = table;
            k = nextSig(t, nextSig(t, k));
            continue;
        }
        orIn = orIn || isWordIn(t[k], {"OR", "IN"});
        // The qualifier of a column: the part just before its last.
        if (t[k].isSymbol(QLatin1StringView(".")) && prevSig(t, k) >= r.from &&
            !sigIs(t, nextSig(t, nextSig(t, k)), QLatin1StringView(".")))
            c.others.insert(nameOf(t[prevSig(t, k)]));
    }
    if (!c.outer.isEmpty() && orIn)
        refuse(1719, "outer join operator (+) not allowed in operand of OR or IN");
    c.others.remove(c.outer);
    return c;
}

// Rewrites the query block whose WHERE is at `where`; false when its conditions have no (+).
bool rewriteBlock(Tokens& t, int where, Target target) {
    // The WHERE clause, to the end of the block.
    int end = where + 1, depth = 0;
    for (; end < static_cast<int>(t.size()); ++end) {
        if (t[end].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[end].isSymbol(QLatin1StringView(")")) && --depth < 0) break;
        if (depth == 0 && endsWhere(t[end])) break;
    }
    std::vector<Range> parts =
        splitAt(t, {where + 1, end}, [&](int k) { return t[k].isWord(QLatin1StringView("AND")); });
    // BETWEEN's AND belongs to its condition.
    std::vector<Range> ranges;
    for (const Range& p : parts) {
        const bool between = !ranges.empty() && [&] {
            const Range& last = ranges.back();
            int betweens = 0, ands = 0, d = 0;
            for (int k = last.from; k < last.to; ++k) {
                if (t[k].isSymbol(QLatin1StringView("("))) ++d;
                if (t[k].isSymbol(QLatin1StringView(")"))) --d;
                if (d == 0 && t[k].isWord(QLatin1StringView("BETWEEN"))) ++betweens;
                if (d == 0 && t[k].isWord(QLatin1StringView("AND"))) ++ands;
            }
            return betweens > ands;
        }();
        if (between)
            ranges.back().to = p.to;
        else
            ranges.push_back(p);
    }
    std::vector<Condition> conditions;
    bool marked = false;
    for (const Range& r : ranges) {
        conditions.push_back(readCondition(t, r));
        marked = marked || !conditions.back().outer.isEmpty();
    }
    if (!marked) return false;
    // "c1 AND c2 OR c3" is no list of conditions: a marked one would be an operand of OR.
    for (const Range& p : parts)
        for (const Range& side :
             splitAt(t, p, [&](int k) { return t[k].isWord(QLatin1StringView("OR")); }))
            if (side.to != p.to)
                refuse(1719, "outer join operator (+) not allowed in operand of OR or IN");

    // The FROM list of the block.
    int from = -1;
    depth = 0;
    for (int k = where - 1; k >= 0 && from < 0; --k) {
        if (t[k].isSymbol(QLatin1StringView(")"))) ++depth;
        if (t[k].isSymbol(QLatin1StringView("(")) && --depth < 0) break;
        if (depth == 0 && t[k].isWord(QLatin1StringView("FROM"))) from = k;
    }
    if (from < 0) refuse(933, "SQL command not properly ended");
    const std::vector<Range> items = splitAt(t, {from + 1, where}, [&](int k) {
        if (isWordIn(t[k], {"JOIN"}))
            refuse(25156, "old style outer join (+) cannot be used with ANSI joins");
        return t[k].isSymbol(QLatin1StringView(","));
    });

    // Each outer-joined table, with its ON conditions and the tables they need first.
    QHash<QString, QStringList> on;
    QHash<QString, QSet<QString>> needs;
    QStringList remaining;
    for (const Condition& c : conditions) {
        if (c.outer.isEmpty()) {
            remaining << textOf(t, c.range);
            continue;
        }
        on[c.outer] << textOf(t, c.range, true);
        needs[c.outer].unite(c.others);
    }
    for (auto it = needs.cbegin(); it != needs.cend(); ++it)
        for (const QString& other : it.value())
            if (needs.value(other).contains(it.key()))
                refuse(1416, "two tables cannot be outer-joined to each other");

    // The inner tables in their order, then each outer one once the tables it needs are in.
    QStringList inner;
    QSet<QString> placed;
    std::vector<Range> outerItems;
    for (const Range& item : items) {
        if (on.contains(itemName(t, item))) {
            outerItems.push_back(item);
            continue;
        }
        inner << textOf(t, item);
        placed.insert(itemName(t, item));
    }
    QSet<QString> named;
    for (const Range& item : items) named.insert(itemName(t, item));
    for (auto it = on.cbegin(); it != on.cend(); ++it)
        if (!named.contains(it.key()))
            refuse(30563,
                   "outer join operator (+) is not allowed here (no table of this FROM "
                   "list)");
    // Every table outer-joined: the marks go round in a circle.
    if (inner.isEmpty()) refuse(1416, "two tables cannot be outer-joined to each other");
    const QString cross =
        target == Target::Postgres ? QStringLiteral(" CROSS JOIN ") : QStringLiteral(", ");
    QString text = QLatin1Char(' ') + inner.join(cross);
    while (!outerItems.empty()) {
        const auto ready = std::find_if(outerItems.begin(), outerItems.end(), [&](Range item) {
            for (const QString& need : needs.value(itemName(t, item)))
                if (named.contains(need) && !placed.contains(need)) return false;
            return true;
        });
        if (ready == outerItems.end())
            refuse(1416, "two tables cannot be outer-joined to each other");
        const QString name = itemName(t, *ready);
        text += QStringLiteral(" LEFT JOIN %1 ON %2")
                    .arg(textOf(t, *ready), on[name].join(QLatin1String(" AND ")));
        placed.insert(name);
        outerItems.erase(ready);
    }
    if (!remaining.isEmpty())
        text += QStringLiteral(" WHERE ") + remaining.join(QLatin1String(" AND "));
    text += QLatin1Char(' ');
    const Tokens replacement = tokenize(text);
    t.erase(t.begin() + from + 1, t.begin() + end);
    t.insert(t.begin() + from + 1, replacement.begin(), replacement.end());
    return true;
}

}  // namespace

void outerJoinsAsAnsi(Tokens& t, Target target) {
    const auto hasMarker = [&] {
        for (int k = 0; k < static_cast<int>(t.size()); ++k)
            if (t[k].isSymbol(QLatin1StringView("+")) &&
                sigIs(t, prevSig(t, k), QLatin1StringView("(")) &&
                sigIs(t, nextSig(t, k), QLatin1StringView(")")))
                return true;
        return false;
    };
    if (!hasMarker()) return;
    // One block at a time; the indexes change with each.
    for (bool again = true; again;) {
        again = false;
        for (int k = 0; k < static_cast<int>(t.size()) && !again; ++k)
            if (t[k].isWord(QLatin1StringView("WHERE"))) again = rewriteBlock(t, k, target);
    }
    if (hasMarker()) refuse(30563, "outer join operator (+) is not allowed here");
}

}  // namespace db::dialect::rewrite
