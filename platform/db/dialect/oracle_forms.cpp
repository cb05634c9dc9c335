// Oracle's forms that SQLite has not: TRIM(LEADING c FROM s), EXTRACT(YEAR FROM d),
// CAST(x AS type) and FETCH FIRST n ROWS ONLY.
#include <algorithm>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// The first significant token at parenthesis depth 0 between `from` and `to` that is `w`.
int wordAtTop(const Tokens& t, int from, int to, QLatin1StringView w) {
    // `from` has to lie just inside the call's own parenthesis, so that depth 0 means its
    // arguments. In TRIM((SELECT c FROM x)) the FROM sits at depth 1 and is passed over, leaving a
    // plain one-argument TRIM.
    int depth = 0;
    for (int k = from; k < to; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && t[k].isWord(w)) return k;
    }
    return -1;
}

// Half-open range: the token at `to` is left out, while spaces and comments inside the range are
// copied too.
void append(Tokens& out, const Tokens& t, int from, int to) {
    for (int k = from; k < to; ++k) out.push_back(t[k]);
}

// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) as ltrim, rtrim or trim(s [, c]). False when the
// call has no FROM.
bool trimFrom(const Tokens& t, int open, int close, Tokens& out) {
    const int from = wordAtTop(t, open + 1, close, QLatin1StringView("FROM"));
    // Nothing has been pushed to `out` yet. The caller copies the call itself on false, so each
    // early return here and in the two functions below must come before the first push.
    if (from < 0) return false;
    int first = nextSig(t, open);
    QString function = QStringLiteral("trim");
    if (t[first].isWord(QLatin1StringView("LEADING"))) function = QStringLiteral("ltrim");
    if (t[first].isWord(QLatin1StringView("TRAILING"))) function = QStringLiteral("rtrim");
    // BOTH keeps the name trim, which already strips both ends; the keyword is only stepped over.
    if (isWordIn(t[first], {"LEADING", "TRAILING", "BOTH"})) first = nextSig(t, first);
    out.push_back(word(function));
    out.push_back(symbol(QStringLiteral("(")));
    // The operands swap places: TRIM(LEADING '0' FROM code) becomes ltrim(code,'0').
    append(out, t, from + 1, close);
    // With no character given, as in TRIM(LEADING FROM s), `first` has landed on FROM itself and
    // the one-argument form is written.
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
    // The unit goes in as a string, since a bare YEAR among a function's arguments would be read
    // as a column name.
    out.push_back(stringLiteral(t[unit].text.toUpper()));
    out.push_back(symbol(QStringLiteral(",")));
    append(out, t, from + 1, close);
    out.push_back(symbol(QStringLiteral(")")));
    return true;
}

// CAST(x AS type) where SQLite's own reading departs from Oracle's: NUMBER as to_number(x),
// so text that is no number fails; NUMBER(p[, s]), DECIMAL(p[, s]), NUMERIC(p[, s]) and
// INTEGER (NUMBER(38)) rounded at their scale and held to their precision; DATE as a date.
bool castAsOracleType(const Tokens& t, int open, int close, Tokens& out) {
    // The type is read backwards from the closing parenthesis, because x can be any expression and
    // can hold parentheses or an AS of its own.
    int type = prevSig(t, close);
    QStringList sizes;  // precision and scale as written
    if (sigIs(t, type, QLatin1StringView(")"))) {
        // Walks back from the type's ")" to its matching "(", stopping short of the call's own
        // parenthesis.
        const int groupOpen = [&] {
            int depth = 0;
            for (int j = type; j > open; --j) {
                if (t[j].isSymbol(QLatin1StringView(")"))) ++depth;
                if (t[j].isSymbol(QLatin1StringView("(")) && --depth == 0) return j;
            }
            return -1;
        }();
        if (groupOpen < 0) return false;
        for (int k = nextSig(t, groupOpen); k >= 0 && k < type; k = nextSig(t, k)) {
            if (t[k].isSymbol(QLatin1StringView(","))) continue;
            if (t[k].kind != TokenKind::Number && !t[k].isSymbol(QLatin1StringView("*")) &&
                !t[k].isSymbol(QLatin1StringView("-")))
                return false;
            // A negative scale arrives as two tokens and is joined into one size: NUMBER(10,-2)
            // gives "10" and "-2". Moving `k` to the digits keeps them from being added a second
            // time.
            if (t[k].isSymbol(QLatin1StringView("-"))) {
                const int digits = nextSig(t, k);
                if (digits < 0 || t[digits].kind != TokenKind::Number) return false;
                sizes << QLatin1Char('-') + t[digits].text;
                k = digits;
                continue;
            }
            sizes << (t[k].isSymbol(QLatin1StringView("*")) ? QStringLiteral("38") : t[k].text);
        }
        if (sizes.isEmpty() || sizes.size() > 2) return false;
        type = prevSig(t, groupOpen);
    }
    // AS must stand directly before a one-word type. For DOUBLE PRECISION the word before is
    // DOUBLE, so that cast stays as written.
    const int as = prevSig(t, type);
    if (type < 0 || !sigWord(t, as, QLatin1StringView("AS"))) return false;
    const bool sized = !sizes.isEmpty();
    QString call;
    if (!sized && t[type].isWord(QLatin1StringView("NUMBER"))) {
        call = QStringLiteral("to_number");
    } else if (!sized && t[type].isWord(QLatin1StringView("DATE"))) {
        call = QStringLiteral("ora_to_date");
    } else if (!sized && isWordIn(t[type], {"INTEGER", "INT", "SMALLINT"})) {
        call = QLatin1String(functions::kNumberCast);
        sizes = {QStringLiteral("38"), QStringLiteral("0")};
    } else if (sized && isWordIn(t[type], {"NUMBER", "DECIMAL", "NUMERIC", "DEC"})) {
        call = QLatin1String(functions::kNumberCast);
        // A precision alone means scale 0, so the function gets both sizes whenever it is called:
        // CAST(x AS NUMBER(5)) passes x, 5 and 0.
        if (sizes.size() == 1) sizes << QStringLiteral("0");
    } else {
        return false;
    }
    out.push_back(word(call));
    out.push_back(symbol(QStringLiteral("(")));
    append(out, t, open + 1, as);
    for (const QString& size : sizes) {
        out.push_back(symbol(QStringLiteral(",")));
        out.push_back(Token{TokenKind::Number, size, t[type].line});
    }
    out.push_back(symbol(QStringLiteral(")")));
    return true;
}

// FETCH FIRST|NEXT n ROW|ROWS ONLY as LIMIT n; `i` moves to ONLY.
bool fetchFirst(const Tokens& t, int& i, Tokens& out) {
    // The whole clause is matched before anything is written or `i` moves. A count is required:
    // FETCH FIRST ROW ONLY has ROW in its place and is left alone.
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
    // A statement with none of these words returns here without its tokens being copied.
    const bool any = std::any_of(t.begin(), t.end(), [](const Token& tok) {
        return tok.kind == TokenKind::Word && isWordIn(tok, {"TRIM", "EXTRACT", "CAST", "FETCH"});
    });
    if (!any) return;
    Tokens out;
    bool changed = false;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Token& tok = t[i];
        // A word after "." is part of a qualified name, such as a column called trim, and not one
        // of these forms.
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
        // `inner` runs from "(" to ")" without the function's name, so each recursion works on a
        // shorter list and ends.
        rewriteOracleForms(inner);
        Tokens call{tok};
        call.insert(call.end(), inner.begin(), inner.end());
        // Counted afresh because rewriting the arguments can change their number. In `call` the
        // name is at 0 and "(" at 1, hence the 1 passed below.
        const int innerClose = static_cast<int>(call.size()) - 1;
        const bool done = tok.isWord(QLatin1StringView("TRIM")) ? trimFrom(call, 1, innerClose, out)
                          : tok.isWord(QLatin1StringView("EXTRACT"))
                              ? extractFrom(call, 1, innerClose, out)
                              : castAsOracleType(call, 1, innerClose, out);
        // A form that was not recognised keeps its name but takes the rewritten arguments, which
        // is why `changed` is set either way.
        if (!done) out.insert(out.end(), call.begin(), call.end());
        changed = true;
        i = close;
    }
    if (changed) t = std::move(out);
}

}  // namespace db::dialect::rewrite
