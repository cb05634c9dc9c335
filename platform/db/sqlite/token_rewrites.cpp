/*
 * Turns tokenised Oracle SQL into tokens that SQLite runs with Oracle's meaning. rewriteTokens
 * walks its input once, builds a new list and records the statement's parameter names in the
 * caller's facts. The other two passes edit a list in place: one wraps string literals that are
 * compared with a column, the other adds NULLS FIRST or NULLS LAST to sort items. Both insert
 * tokens, so they must keep their indexes valid, the first by jumping past what it inserted, the
 * second by inserting from the back. A date literal that does not fit its format, or is no real
 * date, throws during the rewrite, before the statement runs.
 */
#include <QRegularExpression>
#include <algorithm>

#include "../src/value_text.h"
#include "date_format.h"
#include "db/db.h"
#include "rewrite_passes.h"

namespace db::sqlite::rewrite {

namespace {

// The literal is parsed here once, so SQLite gets a plain string in dateTimeText's form, whatever
// format the statement used.
QString normalisedDateLiteral(const QString& text, const QString& format) {
    const QDateTime dt = parseOracleDate(text, format);
    if (!dt.isValid())
        throw Error(QStringLiteral("ORA-01861: literal does not match format string"), 1861);
    return dateTimeText(dt);
}

// Accepts an optional sign, a decimal point at either end and an exponent, with blanks around: '
// -1.5e3 ', '5.' and '.5' pass. At least one digit is required, so '' and '1,5' do not.
bool isNumericText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

}  // namespace

// Branch order matters: tokens that are not words are settled first, then names after a dot, then
// keywords, and last dotted chains and single names. A branch that consumes several tokens moves i
// to the last one it used, and the loop steps on from there.
Tokens rewriteTokens(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts) {
    Tokens out;
    out.reserve(t.size() + 16);
    const int n = static_cast<int>(t.size());
    auto addParameter = [&](const QString& name) {
        // A parameter used twice is listed once, at its first place; names arrive in capitals, so
        // :id and :ID are one.
        if (!facts.parameters.contains(name)) facts.parameters.push_back(name);
    };
    for (int i = 0; i < n; ++i) {
        const Token& tok = t[i];
        if (tok.kind == TokenKind::Parameter) {
            const QString name = parameterName(tok).toUpper();
            addParameter(name);
            out.push_back({TokenKind::Parameter, QLatin1Char(':') + name, tok.line});
            continue;
        }
        if (tok.kind == TokenKind::String && tok.text == QLatin1String("''")) {
            out.push_back(word(QStringLiteral("NULL")));  // Oracle's empty string is NULL
            continue;
        }
        // Between two integers SQLite's / drops the fraction: 7/2 gives 3. The output 7 * 1.0 / 2
        // is evaluated from the left, so 7.0 / 2 gives 3.5.
        if (tok.isSymbol(QLatin1StringView("/"))) {
            // Oracle divides exactly: make the left operand real.
            out.push_back(symbol(QStringLiteral("*")));
            out.push_back(space());
            out.push_back({TokenKind::Number, QStringLiteral("1.0")});
            out.push_back(space());
            out.push_back(tok);
            continue;
        }
        if (tok.kind != TokenKind::Word) {
            out.push_back(tok);
            continue;
        }
        const int next = nextSig(t, i);
        const int prev = prevSig(t, i);
        const bool afterDot = sigIs(t, prev, QLatin1StringView("."));
        // A word after a dot is part of a name, even if it reads DATE or USER. Chains that begin
        // with a word are consumed whole further down, so this serves those that begin otherwise,
        // such as "T".DATE.
        if (afterDot) {
            out.push_back(tok);
            continue;
        }
        if (tok.isWord(QLatin1StringView("DATE")) && next >= 0 &&
            t[next].kind == TokenKind::String) {
            out.push_back(stringLiteral(
                normalisedDateLiteral(unquote(t[next]), QStringLiteral("YYYY-MM-DD"))));
            // Skips the string, which is already part of the output.
            i = next;
            continue;
        }
        if (tok.isWord(QLatin1StringView("TO_DATE")) && sigIs(t, next, QLatin1StringView("("))) {
            const int a = nextSig(t, next);
            const int comma = a >= 0 ? nextSig(t, a) : -1;
            const int b = sigIs(t, comma, QLatin1StringView(",")) ? nextSig(t, comma) : -1;
            // With one argument there is no comma, so the token after the argument should be the
            // closing parenthesis. For TO_DATE('x') `comma` therefore holds the ")" and b is -1.
            // In TO_DATE('x' || y) it holds the operator, the test for ")" fails and the call
            // counts as not literal.
            const int close = b >= 0 ? nextSig(t, b) : comma;
            const bool literalArgs = a >= 0 && t[a].kind == TokenKind::String &&
                                     (b < 0 || t[b].kind == TokenKind::String) &&
                                     sigIs(t, close, QLatin1StringView(")"));
            if (literalArgs) {
                out.push_back(stringLiteral(
                    normalisedDateLiteral(unquote(t[a]), b >= 0 ? unquote(t[b]) : QString())));
                i = close;
            } else {
                // Only the name is replaced; the parenthesis and the arguments pass through the
                // loop as usual, so parameters and nested calls in them are rewritten too.
                out.push_back(word(QLatin1String(dialect::kToDate)));
            }
            continue;
        }
        // Oracle lets DELETE t stand for DELETE FROM t, SQLite does not. The table name itself is
        // handled by the next round.
        if (tok.isWord(QLatin1StringView("DELETE")) && next >= 0 &&
            !t[next].isWord(QLatin1StringView("FROM")) && t[next].kind != TokenKind::Symbol) {
            out.push_back(tok);
            out.push_back(space());
            out.push_back(word(QStringLiteral("FROM")));
            continue;
        }
        // Dotted chain: a.b.c
        int end = i;  // index of the chain's last part
        QString dotted = tok.text;
        // Extends the chain while a dot and a word follow. `dotted` is built from the parts alone,
        // so blanks around the dots do not reach the function name. A quoted part ends the chain.
        for (;;) {
            const int dot = nextSig(t, end);
            const int part = dot >= 0 ? nextSig(t, dot) : -1;
            if (!sigIs(t, dot, QLatin1StringView(".")) || part < 0 ||
                t[part].kind != TokenKind::Word)
                break;
            dotted += QLatin1Char('.') + t[part].text;
            end = part;
        }
        const int afterChain = nextSig(t, end);
        const bool call = sigIs(t, afterChain, QLatin1StringView("("));
        if (end != i) {
            const int parts = static_cast<int>(dotted.count(QLatin1Char('.'))) + 1;
            // After these words a name with a parenthesis may be a table and its column list, as
            // in INSERT INTO s.t (a, b), and must not become a function.
            const bool definition =
                prev >= 0 && isWordIn(t[prev], {"INTO", "TABLE", "ON", "REFERENCES", "EXISTS",
                                                "VIEW", "INDEX", "TRIGGER"});
            const bool known = isKnownFunction(dotted, parameterless);
            // SQLite has no dotted function names, so pkg.fn(x) becomes "PKG.FN"(x), one quoted
            // name. Three parts before a parenthesis count as a call even after ON or INTO.
            // Without a parenthesis the chain must be a known function, or columns such as t.id
            // would turn into calls; it then gets the () that SQLite needs.
            if ((call && (parts >= 3 || !definition)) || (!call && known)) {
                out.push_back(quoted(dotted.toUpper()));
                if (!call) {
                    out.push_back(symbol(QStringLiteral("(")));
                    out.push_back(symbol(QStringLiteral(")")));
                }
                i = end;
                continue;
            }
            for (int k = i; k <= end; ++k) out.push_back(t[k]);
            i = end;
            continue;
        }
        // A name before a dot is a qualifier, as in USER."X", and stays as it is.
        const bool followedByDot = sigIs(t, next, QLatin1StringView("."));
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("USER"))) {
            out.push_back(word(QLatin1String(dialect::kUser) + QStringLiteral("()")));
            continue;
        }
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("SYSDATE"))) {
            // The current time travels as a bound parameter. It does not go through addParameter,
            // so it is not listed among the statement's own parameters.
            out.push_back({TokenKind::Parameter,
                           QLatin1Char(':') + QLatin1String(dialect::kSysdateParameter)});
            continue;
        }
        if (call && tok.isWord(QLatin1StringView("NVL"))) {
            out.push_back(word(QStringLiteral("ifnull")));
            continue;
        }
        out.push_back(tok);
    }
    return out;
}

// Oracle compares a column with a numeric string literal as numbers when the column holds
// numbers. SQLite does so only for columns with numeric affinity, not for columns of a
// compound select or of an expression: "Código" >= '72' becomes
// "Código" >= CASE WHEN typeof("Código") IN ('integer','real') THEN 72 ELSE '72' END.
// A text that is no number compared with numbers fails as in Oracle (ORA-01722); that check
// is made for quoted column names only, the form the search dialogs build, so the plain
// comparisons of the report's statements keep their indexes.
void compareNumericLiteralsAsOracle(Tokens& t) {
    // The size is read again in each round because the list grows.
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::String) continue;
        const QString literal = unquote(t[i]);
        const bool numeric = isNumericText(literal);
        const int op = prevSig(t, i);
        // The literal must stand to the right of the operator; '72' <= "C" is left alone.
        if (op < 0 || t[op].kind != TokenKind::Symbol ||
            !QStringList({"=", "<>", "!=", "<", "<=", ">", ">="}).contains(t[op].text))
            continue;
        // The left operand: a column, possibly qualified, standing alone.
        int first = prevSig(t, op);
        if (first < 0 || !(t[first].kind == TokenKind::Quoted ||
                           (t[first].kind == TokenKind::Word && !isReserved(t[first]))))
            continue;
        // Steps back over qualifiers two tokens at a time: for "T"."C" = '72', `first` moves from
        // "C" to "T".
        while (sigIs(t, prevSig(t, first), QLatin1StringView(".")) &&
               prevSig(t, prevSig(t, first)) >= 0)
            first = prevSig(t, prevSig(t, first));
        const int before = prevSig(t, first);
        // The token before the column must show that the operand begins there. In a + b = '72' it
        // is the plus sign, and wrapping b alone would test the type of one term instead of the
        // sum.
        const bool alone =
            before < 0 || sigIs(t, before, QLatin1StringView("(")) ||
            sigIs(t, before, QLatin1StringView(",")) ||
            isWordIn(t[before], {"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"});
        if (!alone || (!numeric && t[prevSig(t, op)].kind != TokenKind::Quoted)) continue;
        // The column is repeated inside typeof(), without the blanks or comments between its
        // parts.
        Tokens column;
        for (int k = first; k <= prevSig(t, op); ++k)
            if (!t[k].isTrivia()) column.push_back(t[k]);
        Tokens replacement = {word(QStringLiteral("CASE")),   space(),
                              word(QStringLiteral("WHEN")),   space(),
                              word(QStringLiteral("typeof")), symbol(QStringLiteral("("))};
        replacement.insert(replacement.end(), column.begin(), column.end());
        for (const Token& tok :
             {symbol(QStringLiteral(")")), space(), word(QStringLiteral("IN")), space(),
              symbol(QStringLiteral("(")), stringLiteral(QStringLiteral("integer")),
              symbol(QStringLiteral(",")), stringLiteral(QStringLiteral("real")),
              symbol(QStringLiteral(")")), space(), word(QStringLiteral("THEN")), space(),
              numeric ? Token{TokenKind::Number, literal.trimmed()}
                      : word(QLatin1String(dialect::kInvalidNumber) + QStringLiteral("()")),
              space(), word(QStringLiteral("ELSE")), space(), t[i], space(),
              word(QStringLiteral("END"))})
            replacement.push_back(tok);
        t.erase(t.begin() + i);
        t.insert(t.begin() + i, replacement.begin(), replacement.end());
        // Lands on END, so the copied literal is not examined again. A column of one token gives 6
        // + 1 + 19 = 26 tokens, and i moves on by 25.
        i += static_cast<int>(replacement.size()) - 1;
    }
}

// ORDER BY items sort NULLs as Oracle does: last when ascending, first when descending.
void orderNullsOracleStyle(Tokens& t) {
    const int n = static_cast<int>(t.size());
    std::vector<int> depth(n + 1, 0);
    for (int i = 0, d = 0; i < n; ++i) {
        // The depth is the one before the token takes effect: a closing parenthesis still has the
        // depth of what it encloses. That is how the scan below recognises the one that ends its
        // own ORDER BY, while commas inside f(a, b) lie deeper and split nothing.
        depth[i] = d;
        if (t[i].isSymbol(QLatin1StringView("("))) ++d;
        if (t[i].isSymbol(QLatin1StringView(")"))) --d;
    }
    std::vector<std::pair<int, bool>> inserts;  // after token index, descending
    for (int p = 0; p < n; ++p) {
        if (!t[p].isWord(QLatin1StringView("ORDER")) ||
            !sigWord(t, nextSig(t, p), QLatin1StringView("BY")))
            continue;
        const int level = depth[p];
        int last = -1;
        bool hasNulls = false;
        // Closes one sort item. `last` is its final token that is not trivia, so DESC is seen
        // there; an item with its own NULLS clause is left alone.
        auto finish = [&] {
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
            last = i;
        }
        finish();
    }
    // A subquery inside a sort item has its own ORDER BY, so positions are not found in order.
    // Inserting from the highest index down keeps the lower ones valid.
    std::sort(inserts.begin(), inserts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& [at, desc] : inserts) {
        const Tokens add = {space(), word(QStringLiteral("NULLS")), space(),
                            word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"))};
        t.insert(t.begin() + at + 1, add.begin(), add.end());
    }
}

}  // namespace db::sqlite::rewrite
