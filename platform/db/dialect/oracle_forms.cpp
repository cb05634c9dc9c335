// Oracle's forms that SQLite has not: TRIM(LEADING c FROM s), EXTRACT(YEAR FROM d),
// CAST(x AS NUMBER) and FETCH FIRST n ROWS ONLY.
#include <algorithm>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// The first significant token at parenthesis depth 0 between `from` and `to` that is `w`.
int wordAtTop(const Tokens& t, int from, int to, QLatin1StringView w) {
    int depth = 0;
    for (int k = from; k < to; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && t[k].isWord(w)) return k;
    }
    return -1;
}

void append(Tokens& out, const Tokens& t, int from, int to) {
    for (int k = from; k < to; ++k) out.push_back(t[k]);
}

// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) as ltrim, rtrim or trim(s [, c]). False when the
// call has no FROM.
bool trimFrom(const Tokens& t, int open, int close, Tokens& out) {
    const int from = wordAtTop(t, open + 1, close, QLatin1StringView("FROM"));
    if (from < 0) return false;
    int first = nextSig(t, open);
    QString function = QStringLiteral("trim");
    if (t[first].isWord(QLatin1StringView("LEADING"))) function = QStringLiteral("ltrim");
    if (t[first].isWord(QLatin1StringView("TRAILING"))) function = QStringLiteral("rtrim");
    if (isWordIn(t[first], {"LEADING", "TRAILING", "BOTH"})) first = nextSig(t, first);
    out.push_back(word(function));
    out.push_back(symbol(QStringLiteral("(")));
    append(out, t, from + 1, close);
    if (first != from) {
        out.push_back(symbol(QStringLiteral(",")));
        append(out, t, first, from);
    }
    out.push_back(symbol(QStringLiteral(")")));
    return true;
}

// EXTRACT(unit FROM d) as ora_extract('UNIT', d).
bool extractFrom(const Tokens& t, int open, int close, Tokens& out) {
    const int unit = nextSig(t, open);
    const int from = nextSig(t, unit);
    if (unit < 0 || t[unit].kind != TokenKind::Word || !sigWord(t, from, QLatin1StringView("FROM")))
        return false;
    out.push_back(word(QLatin1String(functions::kExtract)));
    out.push_back(symbol(QStringLiteral("(")));
    out.push_back(stringLiteral(t[unit].text.toUpper()));
    out.push_back(symbol(QStringLiteral(",")));
    append(out, t, from + 1, close);
    out.push_back(symbol(QStringLiteral(")")));
    return true;
}

// CAST(x AS NUMBER) as to_number(x): text that is no number fails as in Oracle.
bool castAsNumber(const Tokens& t, int open, int close, Tokens& out) {
    const int type = prevSig(t, close);
    const int as = prevSig(t, type);
    if (!t[type].isWord(QLatin1StringView("NUMBER")) || !sigWord(t, as, QLatin1StringView("AS")))
        return false;
    out.push_back(word(QStringLiteral("to_number")));
    out.push_back(symbol(QStringLiteral("(")));
    append(out, t, open + 1, as);
    out.push_back(symbol(QStringLiteral(")")));
    return true;
}

// FETCH FIRST|NEXT n ROW|ROWS ONLY as LIMIT n; `i` moves to ONLY.
bool fetchFirst(const Tokens& t, int& i, Tokens& out) {
    const int first = nextSig(t, i);
    const int n = nextSig(t, first);
    const int rows = nextSig(t, n);
    const int only = nextSig(t, rows);
    if (first < 0 || !isWordIn(t[first], {"FIRST", "NEXT"}) || n < 0 ||
        (t[n].kind != TokenKind::Number && t[n].kind != TokenKind::Parameter) || rows < 0 ||
        !isWordIn(t[rows], {"ROW", "ROWS"}) || !sigWord(t, only, QLatin1StringView("ONLY")))
        return false;
    out.push_back(word(QStringLiteral("LIMIT")));
    out.push_back(space());
    out.push_back(t[n]);
    i = only;
    return true;
}

}  // namespace

void rewriteOracleForms(Tokens& t) {
    const bool any = std::any_of(t.begin(), t.end(), [](const Token& tok) {
        return tok.kind == TokenKind::Word && isWordIn(tok, {"TRIM", "EXTRACT", "CAST", "FETCH"});
    });
    if (!any) return;
    Tokens out;
    bool changed = false;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Token& tok = t[i];
        if (tok.kind != TokenKind::Word || sigIs(t, prevSig(t, i), QLatin1StringView("."))) {
            out.push_back(tok);
            continue;
        }
        if (tok.isWord(QLatin1StringView("FETCH")) && fetchFirst(t, i, out)) {
            changed = true;
            continue;
        }
        const int open = nextSig(t, i);
        const int close = sigIs(t, open, QLatin1StringView("(")) ? matchingParen(t, open) : -1;
        if (close < 0 || !isWordIn(tok, {"TRIM", "EXTRACT", "CAST"})) {
            out.push_back(tok);
            continue;
        }
        // The arguments are rewritten first: a TRIM inside a TRIM.
        Tokens inner(t.begin() + open, t.begin() + close + 1);
        rewriteOracleForms(inner);
        Tokens call{tok};
        call.insert(call.end(), inner.begin(), inner.end());
        const int innerClose = static_cast<int>(call.size()) - 1;
        const bool done = tok.isWord(QLatin1StringView("TRIM")) ? trimFrom(call, 1, innerClose, out)
                          : tok.isWord(QLatin1StringView("EXTRACT"))
                              ? extractFrom(call, 1, innerClose, out)
                              : castAsNumber(call, 1, innerClose, out);
        if (!done) out.insert(out.end(), call.begin(), call.end());
        changed = true;
        i = close;
    }
    if (changed) t = std::move(out);
}

}  // namespace db::dialect::rewrite
