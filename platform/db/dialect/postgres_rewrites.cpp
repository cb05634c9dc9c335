// Passes of the rewriter's PostgreSQL target that the SQLite target does not need.
#include <algorithm>
#include <vector>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

std::vector<std::pair<int, int>> fromListSubqueries(const Tokens& t) {
    // The clause each nesting depth is in: a "," continues a FROM list only inside FROM.
    std::vector<bool> inFrom(1, false);
    std::vector<std::pair<int, int>> found;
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
        if (close >= 0) found.push_back({i, close});
    }
    return found;
}

void aliasFromSubqueries(Tokens& t) {
    std::vector<std::pair<int, int>> inserts;  // after token, alias number
    int aliases = 0;
    for (const auto& [open, close] : fromListSubqueries(t)) {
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

void Insertions::before(int index, std::initializer_list<Token> tokens) {
    for (const Token& tok : tokens) list_.push_back({index, false, tok});
}

void Insertions::after(int index, std::initializer_list<Token> tokens) {
    for (const Token& tok : tokens) list_.push_back({index, true, tok});
}

void Insertions::applyTo(Tokens& t) {
    if (list_.empty()) return;
    // By place, the tokens ahead of a token before those behind it, each in the order given.
    std::stable_sort(list_.begin(), list_.end(), [](const Insertion& a, const Insertion& b) {
        return a.index != b.index ? a.index < b.index : !a.after && b.after;
    });
    const size_t n = t.size();
    t.reserve(n + list_.size());
    t.resize(n + list_.size(), Token{TokenKind::Space, QString()});
    // From the end: every token moves up by the number of insertions at or before it.
    size_t write = t.size();
    size_t next = list_.size();  // insertions not yet written are list_[0, next)
    for (size_t i = n; i-- > 0 && next > 0;) {
        const int index = static_cast<int>(i);
        for (; next > 0 && list_[next - 1].index == index && list_[next - 1].after; --next)
            t[--write] = std::move(list_[next - 1].token);
        t[--write] = std::move(t[i]);
        for (; next > 0 && list_[next - 1].index == index && !list_[next - 1].after; --next)
            t[--write] = std::move(list_[next - 1].token);
    }
    list_.clear();
}

void emptyTextAsNull(Tokens& t) {
    // PostgreSQL's text functions give '' where Oracle, which has no empty string, gives NULL.
    // REPLACE's search and replacement of NULL mean nothing, as in Oracle, not a NULL result.
    // The functions whose result can outgrow their arguments also pass orafce's VARCHAR2(4000)
    // length check, as || does: a longer result is ORA-01489, as on the embedded server.
    Insertions added;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        int open = -1, close = -1;
        if (!callAt(t, i,
                    {"SUBSTR", "LPAD", "RPAD", "REPLACE", "LTRIM", "RTRIM", "TRIM", "TRANSLATE",
                     "CONCAT"},
                    &open, &close))
            continue;
        const std::initializer_list<Token> tail = {
            symbol(QStringLiteral(",")), stringLiteral(QString()), symbol(QStringLiteral(")"))};
        if (isWordIn(t[i], {"REPLACE", "TRANSLATE", "CONCAT"})) {
            added.before(i, {word(QStringLiteral("NULLIF")), symbol(QStringLiteral("(")),
                             word(QStringLiteral("CAST")), symbol(QStringLiteral("(")),
                             word(QStringLiteral("oracle.varchar2")), symbol(QStringLiteral("(")),
                             word(QStringLiteral("CAST")), symbol(QStringLiteral("("))});
            added.after(close,
                        {space(), word(QStringLiteral("AS")), space(),
                         word(QStringLiteral("oracle.varchar2")), symbol(QStringLiteral(")")),
                         symbol(QStringLiteral(",")), space(),
                         Token{TokenKind::Number, QStringLiteral("4004")},
                         symbol(QStringLiteral(",")), space(), word(QStringLiteral("false")),
                         symbol(QStringLiteral(")")), space(), word(QStringLiteral("AS")), space(),
                         word(QStringLiteral("text")), symbol(QStringLiteral(")"))});
        } else {
            added.before(i, {word(QStringLiteral("NULLIF")), symbol(QStringLiteral("("))});
        }
        added.after(close, tail);
        const std::vector<int> commas = argumentCommas(t, open, close);
        if (!t[i].isWord(QLatin1StringView("REPLACE")) || commas.empty() || commas.size() > 2)
            continue;
        for (size_t k = 0; k < commas.size(); ++k) {
            const int end = k + 1 < commas.size() ? commas[k + 1] : close;
            added.after(commas[k], {word(QStringLiteral("COALESCE")), symbol(QStringLiteral("("))});
            added.before(end, tail);
        }
        if (commas.size() == 1)
            added.before(close, {symbol(QStringLiteral(",")), stringLiteral(QString())});
    }
    added.applyTo(t);
}

void numericAggregates(Tokens& t) {
    // SUM(x) and AVG(x) as SUM(CAST(x AS numeric)): Oracle sums text that reads as a number and
    // refuses other text (ORA-01722), where PostgreSQL has no SUM of text at all.
    Insertions added;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        int open = -1, close = -1;
        if (!callAt(t, i, {"SUM", "AVG"}, &open, &close) || !argumentCommas(t, open, close).empty())
            continue;
        int first = nextSig(t, open);
        if (first >= 0 && isWordIn(t[first], {"DISTINCT", "ALL"})) first = nextSig(t, first);
        if (first < 0 || first >= close) continue;
        // One token each side, which the later passes leave alone.
        added.before(first, {word(QStringLiteral("CAST("))});
        added.before(close, {word(QStringLiteral(" AS numeric)"))});
    }
    added.applyTo(t);
}

void oracleSpreadOfOneValue(Tokens& t) {
    // Oracle's STDDEV and VARIANCE are 0 for a single value, where PostgreSQL's (the sample's)
    // are NULL: STDDEV(x) [OVER (w)] as
    //   COALESCE(STDDEV(x) [OVER (w)], CASE WHEN COUNT(x) [OVER (w)] = 1 THEN 0 END)
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        int open = -1, close = -1;
        if (!callAt(t, i, {"STDDEV", "VARIANCE"}, &open, &close)) continue;
        int end = close;  // the call's last token, its window's ")" when it has one
        const int over = nextSig(t, close);
        if (sigWord(t, over, QLatin1StringView("OVER"))) {
            const int window = nextSig(t, over);
            const int windowClose =
                sigIs(t, window, QLatin1StringView("(")) ? matchingParen(t, window) : -1;
            if (windowClose < 0) continue;
            end = windowClose;
        }
        Tokens out{word(QStringLiteral("COALESCE")), symbol(QStringLiteral("("))};
        out.insert(out.end(), t.begin() + i, t.begin() + end + 1);
        out.insert(out.end(),
                   {symbol(QStringLiteral(",")), space(), word(QStringLiteral("CASE")), space(),
                    word(QStringLiteral("WHEN")), space(), word(QStringLiteral("COUNT"))});
        out.insert(out.end(), t.begin() + open, t.begin() + end + 1);
        out.insert(out.end(), {space(), symbol(QStringLiteral("=")), space(),
                               Token{TokenKind::Number, QStringLiteral("1")}, space(),
                               word(QStringLiteral("THEN")), space(),
                               Token{TokenKind::Number, QStringLiteral("0")}, space(),
                               word(QStringLiteral("END")), symbol(QStringLiteral(")"))});
        t.erase(t.begin() + i, t.begin() + end + 1);
        t.insert(t.begin() + i, out.begin(), out.end());
    }
}

void logBaseOutOfRange(Tokens& t) {
    // LOG(1, n) is out of range in Oracle (ORA-01428), a division by zero in PostgreSQL, which
    // divides ln(n) by ln(1). A base of 1 is given as 0, whose logarithm PostgreSQL refuses as
    // out of range. A number literal is decided here; any other base is evaluated once:
    // (SELECT LOG(CASE WHEN ora$b = 1 THEN 0 ELSE ora$b END, n) FROM (SELECT base) ora$log(ora$b)).
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        if (t[i].kind != TokenKind::Word || !t[i].isWord(QLatin1StringView("LOG")) ||
            sigIs(t, prevSig(t, i), QLatin1StringView(".")))
            continue;
        const int open = nextSig(t, i);
        const int close = sigIs(t, open, QLatin1StringView("(")) ? matchingParen(t, open) : -1;
        if (close < 0) continue;
        const std::vector<int> commas = argumentCommas(t, open, close);
        const int base = nextSig(t, open);
        if (commas.size() != 1 || base == commas[0]) continue;
        if (t[base].kind == TokenKind::Number && nextSig(t, base) == commas[0]) {
            if (t[base].text.toDouble() == 1)
                t[base] = Token{TokenKind::Number, QStringLiteral("0")};
            continue;
        }
        Tokens out{symbol(QStringLiteral("(")), word(QStringLiteral("SELECT ")), t[i],
                   symbol(QStringLiteral("(")),
                   word(QStringLiteral("CASE WHEN ora$b = 1 THEN 0 ELSE ora$b END"))};
        out.insert(out.end(), t.begin() + commas[0], t.begin() + close + 1);
        for (Token tok : {word(QStringLiteral(" FROM ")), symbol(QStringLiteral("(")),
                          word(QStringLiteral("SELECT "))})
            out.push_back(std::move(tok));
        out.insert(out.end(), t.begin() + open + 1, t.begin() + commas[0]);
        for (Token tok : {symbol(QStringLiteral(")")), space(), word(QStringLiteral("ora$log")),
                          symbol(QStringLiteral("(")), word(QStringLiteral("ora$b")),
                          symbol(QStringLiteral(")")), symbol(QStringLiteral(")"))})
            out.push_back(std::move(tok));
        t.erase(t.begin() + i, t.begin() + close + 1);
        t.insert(t.begin() + i, std::make_move_iterator(out.begin()),
                 std::make_move_iterator(out.end()));
    }
}

void nullGreatestLeast(Tokens& t) {
    // GREATEST(a, b) as (SELECT CASE WHEN num_nulls(ora$1, ora$2) = 0 THEN GREATEST(ora$1,
    // ora$2) END FROM (SELECT a, b) ora$args(ora$1, ora$2)): NULL when any argument is, as in
    // Oracle, where PostgreSQL skips NULLs; each argument is evaluated once.
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        int open = -1, close = -1;
        if (!callAt(t, i, {"GREATEST", "LEAST"}, &open, &close) || nextSig(t, open) == close)
            continue;
        const std::vector<int> commas = argumentCommas(t, open, close);
        const int count = static_cast<int>(commas.size()) + 1;
        // A literal NULL argument makes it NULL of the call's type; in the subquery the NULL
        // would be text.
        bool nullArgument = false;
        for (int k = 0; k < count && !nullArgument; ++k) {
            const int first = nextSig(t, k == 0 ? open : commas[k - 1]);
            const int end = k + 1 < count ? commas[k] : close;
            nullArgument = sigWord(t, first, QLatin1StringView("NULL")) && nextSig(t, first) == end;
        }
        if (nullArgument) {
            t.insert(t.begin() + close + 1, word(QStringLiteral(" END)")));
            t.insert(t.begin() + i, word(QStringLiteral("(CASE WHEN FALSE THEN ")));
            continue;
        }
        Tokens names;
        for (int k = 1; k <= count; ++k) {
            if (k > 1) names.push_back(symbol(QStringLiteral(",")));
            names.push_back(word(QStringLiteral("ora$%1").arg(k)));
        }
        Tokens out{symbol(QStringLiteral("(")), word(QStringLiteral("SELECT CASE WHEN num_nulls")),
                   symbol(QStringLiteral("("))};
        const auto append = [&](const Tokens& more) {
            out.insert(out.end(), more.begin(), more.end());
        };
        append(names);
        append({symbol(QStringLiteral(")")), word(QStringLiteral(" = 0 THEN ")), t[i],
                symbol(QStringLiteral("("))});
        append(names);
        append({symbol(QStringLiteral(")")), word(QStringLiteral(" END FROM ")),
                symbol(QStringLiteral("(")), word(QStringLiteral("SELECT ")), space()});
        out.insert(out.end(), t.begin() + open + 1, t.begin() + close);
        append({symbol(QStringLiteral(")")), space(), word(QStringLiteral("ora$args")),
                symbol(QStringLiteral("("))});
        append(names);
        append({symbol(QStringLiteral(")")), symbol(QStringLiteral(")"))});
        Tokens rewritten(t.begin(), t.begin() + i);
        rewritten.insert(rewritten.end(), out.begin(), out.end());
        rewritten.insert(rewritten.end(), t.begin() + close + 1, t.end());
        t = std::move(rewritten);
    }
}

}  // namespace db::dialect::rewrite
