/*
 * Gives unnamed select-list expressions a quoted alias spelled as Oracle would name the column,
 * and records which result names are quoted, dates or text. Each SELECT is found in turn,
 * subqueries included, and its list is cut into items at the commas outside parentheses. The items
 * only note what to insert, so token positions stay valid until the whole statement has been
 * scanned; then the list is rebuilt once.
 */
#include <algorithm>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// Joins the significant tokens without spaces, with words in capitals and other tokens as written:
// nvl( x, 'a b' ) gives NVL(X,'a b').
QString oracleExpressionName(const Tokens& t, const std::vector<int>& sig) {
    QString name;
    for (int i : sig) name += t[i].kind == TokenKind::Word ? t[i].text.toUpper() : t[i].text;
    return name;
}

// Whether a select item's expression gives a date; `parameter` is set to the parameter's
// name when that depends on the type it is bound with.
bool dateExpression(const Tokens& t, const std::vector<int>& expr, QString* parameter) {
    parameter->clear();
    if (expr.size() == 1 && isWordIn(t[expr[0]], {"SYSDATE", "CURRENT_DATE"})) return true;
    if (expr.size() == 1 && t[expr[0]].kind == TokenKind::Parameter) {
        *parameter = parameterName(t[expr[0]]).toUpper();
        return true;
    }
    if (expr.size() == 2 && t[expr[0]].isWord(QLatin1StringView("DATE")) &&
        t[expr[1]].kind == TokenKind::String)
        return true;
    // The parenthesis must close at the last token, so that the call is the whole expression.
    // TO_DATE(...) - TO_DATE(...) starts the same way but is a number of days, not a date.
    if (expr.size() >= 3 && t[expr[0]].isWord(QLatin1StringView("TO_DATE")) &&
        t[expr[1]].isSymbol(QLatin1StringView("(")) && matchingParen(t, expr[1]) == expr.back())
        return true;
    return false;
}

// Handles the item in [from, to). Positions put into `inserts` refer to `t` as it stands, which is
// not changed here.
void nameSelectItem(Tokens& t, int from, int to, RewriteFacts& facts,
                    const QStringList& parameterless, std::vector<std::pair<int, Token>>& inserts) {
    std::vector<int> sig;
    for (int i = from; i < to; ++i)
        if (!t[i].isTrivia()) sig.push_back(i);
    if (sig.empty()) return;
    const Token& last = t[sig.back()];
    // Covers both * and t.*, which stand for several columns and can take no alias.
    if (last.isSymbol(QLatin1StringView("*"))) return;
    std::vector<int> expr = sig;
    QString alias;
    bool aliasQuoted = false;
    if (sig.size() >= 2 &&
        (last.kind == TokenKind::Quoted || (last.kind == TokenKind::Word && !isReserved(last)))) {
        // The last name is an alias only if the token before it can end a term: in "a b" b is one,
        // in "a + b" and "t.b" it is not. AS passes this test as a word and is then removed along
        // with the alias.
        const Token& before = t[sig[sig.size() - 2]];
        const bool endsTerm =
            before.kind == TokenKind::Word || before.kind == TokenKind::Quoted ||
            before.kind == TokenKind::Number || before.kind == TokenKind::String ||
            before.kind == TokenKind::Parameter || before.isSymbol(QLatin1StringView(")"));
        if (endsTerm) {
            aliasQuoted = last.kind == TokenKind::Quoted;
            alias = aliasQuoted ? unquote(last) : last.text;
            expr.pop_back();
            if (before.isWord(QLatin1StringView("AS"))) expr.pop_back();
        }
    }
    if (alias.isEmpty()) {
        // A plain column keeps its own name; any other expression is named after its text.
        bool plainColumn = expr.size() % 2 == 1;
        // Names and dots have to alternate, starting and ending with a name: s.t.c is five tokens.
        // USER, SYSDATE and CURRENT_DATE look like columns but are values, so they are named like
        // other expressions.
        for (size_t k = 0; k < expr.size() && plainColumn; ++k) {
            const Token& tok = t[expr[k]];
            plainColumn = k % 2 == 0 ? (tok.kind == TokenKind::Word && !isReserved(tok) &&
                                        !isWordIn(tok, {"USER", "SYSDATE", "CURRENT_DATE"})) ||
                                           tok.kind == TokenKind::Quoted
                                     : tok.isSymbol(QLatin1StringView("."));
        }
        if (plainColumn && expr.size() > 1) {
            // schema.package.function without parentheses is a call, not a column.
            QString dotted;
            for (int k : expr) dotted += t[k].text;
            plainColumn = !isKnownFunction(dotted, parameterless);
        }
        if (plainColumn) {
            const Token& col = t[expr.back()];
            if (col.kind == TokenKind::Quoted) facts.quotedNames.insert(unquote(col));
            return;
        }
        alias = oracleExpressionName(t, expr);
        aliasQuoted = true;
        // Both go right behind the item's last significant token: "trim(user) FROM dual" becomes
        // "trim(user) "TRIM(USER)" FROM dual".
        inserts.push_back({sig.back() + 1, space()});
        inserts.push_back({sig.back() + 1, quoted(alias)});
    }
    if (aliasQuoted) facts.quotedNames.insert(alias);
    QString parameter;
    // Keyed in capitals even for a quoted alias, as the facts require. An empty `parameter` means
    // a date in any case.
    if (dateExpression(t, expr, &parameter)) facts.dateColumns.insert(alias.toUpper(), parameter);
    if (expr.size() >= 3 && t[expr[0]].isWord(QLatin1StringView("TO_CHAR")) &&
        t[expr[1]].isSymbol(QLatin1StringView("(")) && matchingParen(t, expr[1]) == expr.back())
        facts.textColumns.insert(alias.toUpper());
}

}  // namespace

void nameSelectLists(Tokens& t, RewriteFacts& facts, const QStringList& parameterless) {
    // Not filled in order of position: an outer item is handled before the SELECT of a scalar
    // subquery inside it, yet its alias goes behind that subquery. Hence the sort below.
    std::vector<std::pair<int, Token>> inserts;
    const int n = static_cast<int>(t.size());
    for (int s = 0; s < n; ++s) {
        if (!t[s].isWord(QLatin1StringView("SELECT"))) continue;
        int start = nextSig(t, s);
        if (start >= 0 && isWordIn(t[start], {"DISTINCT", "ALL", "UNIQUE"}))
            start = nextSig(t, start);
        if (start < 0) continue;
        int depth = 0, itemStart = start, i = start;
        for (; i < n; ++i) {
            const Token& tok = t[i];
            if (tok.isSymbol(QLatin1StringView("("))) ++depth;
            if (tok.isSymbol(QLatin1StringView(")"))) {
                // A closing parenthesis at depth 0 belongs to the subquery around this SELECT and
                // ends its list.
                if (depth == 0) break;
                --depth;
            }
            // Skips what is inside parentheses: the comma of NVL(a, b) and the FROM of
            // EXTRACT(YEAR FROM d) neither split nor end the list. A nested SELECT gets its own
            // turn in the outer loop.
            if (depth > 0) continue;
            if (tok.isSymbol(QLatin1StringView(";")) ||
                isWordIn(tok, {"FROM", "UNION", "INTERSECT", "MINUS", "EXCEPT", "INTO", "WHERE",
                               "ORDER", "GROUP"}))
                break;
            if (tok.isSymbol(QLatin1StringView(","))) {
                nameSelectItem(t, itemStart, i, facts, parameterless, inserts);
                itemStart = i + 1;
            }
        }
        // The last item has no comma behind it; `i` is at the token that ended the list, or at
        // `n`.
        nameSelectItem(t, itemStart, i, facts, parameterless, inserts);
    }
    if (inserts.empty()) return;
    // Same position: the pair order (space, then name) is kept.
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Tokens out;
    out.reserve(t.size() + inserts.size());
    size_t next = 0;
    // Runs up to and including `n`, because an alias for an item that ends the text is inserted
    // behind the last token.
    for (int i = 0; i <= n; ++i) {
        for (; next < inserts.size() && inserts[next].first == i; ++next)
            out.push_back(std::move(inserts[next].second));
        if (i < n) out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
