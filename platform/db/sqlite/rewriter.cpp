#include "rewriter.h"

#include <QRegularExpression>
#include <algorithm>

#include "../src/value_text.h"
#include "date_format.h"
#include "db/db.h"
#include "tokenizer.h"

namespace db::sqlite {

namespace {

using Tokens = std::vector<Token>;

Token word(const QString& text) {
    return {TokenKind::Word, text};
}
Token symbol(const QString& text) {
    return {TokenKind::Symbol, text};
}
Token space() {
    return {TokenKind::Space, QStringLiteral(" ")};
}
Token quoted(const QString& name) {
    QString text = name;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return {TokenKind::Quoted, QLatin1Char('"') + text + QLatin1Char('"')};
}
Token stringLiteral(const QString& value) {
    QString text = value;
    text.replace(QLatin1String("'"), QLatin1String("''"));
    return {TokenKind::String, QLatin1Char('\'') + text + QLatin1Char('\'')};
}

// Index of the next (previous) significant token, or -1.
int nextSig(const Tokens& t, int i) {
    for (++i; i < static_cast<int>(t.size()); ++i)
        if (!t[i].isTrivia()) return i;
    return -1;
}
int prevSig(const Tokens& t, int i) {
    for (--i; i >= 0; --i)
        if (!t[i].isTrivia()) return i;
    return -1;
}
bool sigIs(const Tokens& t, int i, QLatin1StringView s) {
    return i >= 0 && t[i].isSymbol(s);
}
bool sigWord(const Tokens& t, int i, QLatin1StringView w) {
    return i >= 0 && t[i].isWord(w);
}

// Index of the ")" matching the "(" at `open`, or -1.
int matchingParen(const Tokens& t, int open) {
    int depth = 0;
    for (int i = open; i < static_cast<int>(t.size()); ++i) {
        if (t[i].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[i].isSymbol(QLatin1StringView(")")) && --depth == 0) return i;
    }
    return -1;
}

bool isWordIn(const Token& t, std::initializer_list<const char*> words) {
    if (t.kind != TokenKind::Word) return false;
    for (const char* w : words)
        if (t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Words that end an expression or a list item; never a column, a function or an alias.
bool isReserved(const Token& t) {
    return isWordIn(
        t,
        {"SELECT", "FROM",    "WHERE",     "AND",    "OR",    "NOT",       "IS",       "IN",
         "LIKE",   "BETWEEN", "THEN",      "ELSE",   "WHEN",  "END",       "AS",       "ON",
         "BY",     "ORDER",   "GROUP",     "HAVING", "UNION", "ALL",       "DISTINCT", "EXISTS",
         "ESCAPE", "ASC",     "DESC",      "NULLS",  "INTO",  "VALUES",    "SET",      "UPDATE",
         "DELETE", "INSERT",  "JOIN",      "LEFT",   "RIGHT", "INNER",     "OUTER",    "FULL",
         "CROSS",  "MINUS",   "INTERSECT", "EXCEPT", "OVER",  "PARTITION", "WITH",     "LIMIT",
         "OFFSET", "COLLATE", "GLOB",      "REGEXP", "MATCH", "ISNULL",    "NOTNULL",  "RETURNING",
         "CASE",   "NULL",    "UNIQUE",    "PRIOR"});
}

// ---------------------------------------------------------------------------------------
// Select lists: Oracle names for unnamed expressions, quoted names, date columns.

QString oracleExpressionName(const Tokens& t, const std::vector<int>& sig) {
    QString name;
    for (int i : sig) name += t[i].kind == TokenKind::Word ? t[i].text.toUpper() : t[i].text;
    return name;
}

// The parameter name when the expression is a lone parameter, empty for a date expression
// that always is one; std::nullopt-like "no" is returned as a null QString via `isDate`.
bool dateExpression(const Tokens& t, const std::vector<int>& expr, QString* parameter) {
    parameter->clear();
    if (expr.size() == 1 && t[expr[0]].isWord(QLatin1StringView("SYSDATE"))) return true;
    if (expr.size() == 1 && t[expr[0]].kind == TokenKind::Parameter) {
        *parameter = parameterName(t[expr[0]]).toUpper();
        return true;
    }
    if (expr.size() == 2 && t[expr[0]].isWord(QLatin1StringView("DATE")) &&
        t[expr[1]].kind == TokenKind::String)
        return true;
    if (expr.size() >= 3 && t[expr[0]].isWord(QLatin1StringView("TO_DATE")) &&
        t[expr[1]].isSymbol(QLatin1StringView("(")) && matchingParen(t, expr[1]) == expr.back())
        return true;
    return false;
}

bool isKnownFunction(const QString& dotted, const QStringList& parameterless) {
    for (const QString& f : parameterless)
        if (f.compare(dotted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void nameSelectItem(Tokens& t, int from, int to, RewriteFacts& facts,
                    const QStringList& parameterless, std::vector<std::pair<int, Token>>& inserts) {
    std::vector<int> sig;
    for (int i = from; i < to; ++i)
        if (!t[i].isTrivia()) sig.push_back(i);
    if (sig.empty()) return;
    const Token& last = t[sig.back()];
    if (last.isSymbol(QLatin1StringView("*"))) return;
    std::vector<int> expr = sig;
    QString alias;
    bool aliasQuoted = false;
    if (sig.size() >= 2 &&
        (last.kind == TokenKind::Quoted || (last.kind == TokenKind::Word && !isReserved(last)))) {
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
        for (size_t k = 0; k < expr.size() && plainColumn; ++k) {
            const Token& tok = t[expr[k]];
            plainColumn = k % 2 == 0 ? (tok.kind == TokenKind::Word && !isReserved(tok) &&
                                        !isWordIn(tok, {"USER", "SYSDATE"})) ||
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
        inserts.push_back({sig.back() + 1, space()});
        inserts.push_back({sig.back() + 1, quoted(alias)});
    }
    if (aliasQuoted) facts.quotedNames.insert(alias);
    QString parameter;
    if (dateExpression(t, expr, &parameter)) facts.dateColumns.insert(alias.toUpper(), parameter);
}

void nameSelectLists(Tokens& t, RewriteFacts& facts, const QStringList& parameterless) {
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
                if (depth == 0) break;
                --depth;
            }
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
        nameSelectItem(t, itemStart, i, facts, parameterless, inserts);
    }
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Same position: keep the pair order (space, then name) by inserting in reverse.
    for (size_t k = 0; k < inserts.size(); ++k) {
        size_t e = k;
        while (e + 1 < inserts.size() && inserts[e + 1].first == inserts[k].first) ++e;
        for (size_t m = e + 1; m-- > k;) t.insert(t.begin() + inserts[m].first, inserts[m].second);
        k = e;
    }
}

// ---------------------------------------------------------------------------------------
// Token-by-token rewrites.

QString normalisedDateLiteral(const QString& text, const QString& format) {
    const QDateTime dt = parseOracleDate(text, format);
    if (!dt.isValid())
        throw Error(QStringLiteral("ORA-01861: literal does not match format string"), 1861);
    return dateTimeText(dt);
}

Tokens rewriteTokens(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts) {
    Tokens out;
    out.reserve(t.size() + 16);
    const int n = static_cast<int>(t.size());
    auto addParameter = [&](const QString& name) {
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
        if (afterDot) {
            out.push_back(tok);
            continue;
        }
        if (tok.isWord(QLatin1StringView("DATE")) && next >= 0 &&
            t[next].kind == TokenKind::String) {
            out.push_back(stringLiteral(
                normalisedDateLiteral(unquote(t[next]), QStringLiteral("YYYY-MM-DD"))));
            i = next;
            continue;
        }
        if (tok.isWord(QLatin1StringView("TO_DATE")) && sigIs(t, next, QLatin1StringView("("))) {
            const int a = nextSig(t, next);
            const int comma = a >= 0 ? nextSig(t, a) : -1;
            const int b = sigIs(t, comma, QLatin1StringView(",")) ? nextSig(t, comma) : -1;
            const int close = b >= 0 ? nextSig(t, b) : comma;
            const bool literalArgs = a >= 0 && t[a].kind == TokenKind::String &&
                                     (b < 0 || t[b].kind == TokenKind::String) &&
                                     sigIs(t, close, QLatin1StringView(")"));
            if (literalArgs) {
                out.push_back(stringLiteral(
                    normalisedDateLiteral(unquote(t[a]), b >= 0 ? unquote(t[b]) : QString())));
                i = close;
            } else {
                out.push_back(word(QLatin1String(dialect::kToDate)));
            }
            continue;
        }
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
            const bool definition =
                prev >= 0 && isWordIn(t[prev], {"INTO", "TABLE", "ON", "REFERENCES", "EXISTS",
                                                "VIEW", "INDEX", "TRIGGER"});
            const bool known = isKnownFunction(dotted, parameterless);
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
        const bool followedByDot = sigIs(t, next, QLatin1StringView("."));
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("USER"))) {
            out.push_back(word(QLatin1String(dialect::kUser) + QStringLiteral("()")));
            continue;
        }
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("SYSDATE"))) {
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

bool isNumericText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

// Oracle compares a column with a numeric string literal as numbers when the column holds
// numbers. SQLite does so only for columns with numeric affinity, not for columns of a
// compound select or of an expression: "Código" >= '72' becomes
// "Código" >= CASE WHEN typeof("Código") IN ('integer','real') THEN 72 ELSE '72' END.
void compareNumericLiteralsAsOracle(Tokens& t) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::String) continue;
        const QString literal = unquote(t[i]);
        if (!isNumericText(literal)) continue;
        const int op = prevSig(t, i);
        if (op < 0 || t[op].kind != TokenKind::Symbol ||
            !QStringList({"=", "<>", "!=", "<", "<=", ">", ">="}).contains(t[op].text))
            continue;
        // The left operand: a column, possibly qualified, standing alone.
        int first = prevSig(t, op);
        if (first < 0 || !(t[first].kind == TokenKind::Quoted ||
                           (t[first].kind == TokenKind::Word && !isReserved(t[first]))))
            continue;
        while (sigIs(t, prevSig(t, first), QLatin1StringView(".")) &&
               prevSig(t, prevSig(t, first)) >= 0)
            first = prevSig(t, prevSig(t, first));
        const int before = prevSig(t, first);
        const bool alone =
            before < 0 || sigIs(t, before, QLatin1StringView("(")) ||
            sigIs(t, before, QLatin1StringView(",")) ||
            isWordIn(t[before], {"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"});
        if (!alone) continue;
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
              Token{TokenKind::Number, literal.trimmed()}, space(), word(QStringLiteral("ELSE")),
              space(), t[i], space(), word(QStringLiteral("END"))})
            replacement.push_back(tok);
        t.erase(t.begin() + i);
        t.insert(t.begin() + i, replacement.begin(), replacement.end());
        i += static_cast<int>(replacement.size()) - 1;
    }
}

// ORDER BY items sort NULLs as Oracle does: last when ascending, first when descending.
void orderNullsOracleStyle(Tokens& t) {
    const int n = static_cast<int>(t.size());
    std::vector<int> depth(n + 1, 0);
    for (int i = 0, d = 0; i < n; ++i) {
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
    std::sort(inserts.begin(), inserts.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& [at, desc] : inserts) {
        const Tokens add = {space(), word(QStringLiteral("NULLS")), space(),
                            word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST"))};
        t.insert(t.begin() + at + 1, add.begin(), add.end());
    }
}

// ---------------------------------------------------------------------------------------
// Expression tree: DECODE and the concatenation operator.

struct Node {
    Token token;                 // the token, or "(" of a group
    std::vector<Node> children;  // a group's content
    bool group = false;
    bool closed = false;  // a group with its ")"
    bool isTrivia() const { return !group && token.isTrivia(); }
};
using Level = std::vector<Node>;

Level buildTree(const Tokens& t, size_t& i, bool nested) {
    Level level;
    while (i < t.size()) {
        const Token& tok = t[i];
        if (tok.isSymbol(QLatin1StringView(")")) && nested) return level;
        ++i;
        if (tok.isSymbol(QLatin1StringView("("))) {
            Node node{tok, {}, true, false};
            node.children = buildTree(t, i, true);
            if (i < t.size()) {
                node.closed = true;
                ++i;
            }
            level.push_back(std::move(node));
        } else {
            level.push_back(Node{tok});
        }
    }
    return level;
}

void flatten(const Level& level, QString& out) {
    for (const Node& node : level) {
        out += node.token.text;
        if (node.group) {
            flatten(node.children, out);
            if (node.closed) out += QLatin1Char(')');
        }
    }
}

Node groupOf(Level content) {
    Node node{symbol(QStringLiteral("(")), std::move(content), true, true};
    return node;
}

bool nodeWord(const Node& n, QLatin1StringView w) {
    return !n.group && n.token.isWord(w);
}
bool nodeSymbol(const Node& n, QLatin1StringView s) {
    return !n.group && n.token.isSymbol(s);
}

std::vector<Level> splitArguments(const Level& content) {
    std::vector<Level> args(1);
    for (const Node& node : content) {
        if (nodeSymbol(node, QLatin1StringView(",")))
            args.emplace_back();
        else
            args.back().push_back(node);
    }
    return args;
}

int nextSigNode(const Level& l, int i) {
    for (++i; i < static_cast<int>(l.size()); ++i)
        if (!l[i].isTrivia()) return i;
    return -1;
}

void rewriteLevel(Level& level);

// DECODE(x, s1, r1, ..., d) -> CASE WHEN (x) IS (s1) THEN (r1) ... ELSE (d) END
void rewriteDecode(Level& level) {
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        if (!nodeWord(level[i], QLatin1StringView("DECODE"))) continue;
        const int g = nextSigNode(level, i);
        if (g < 0 || !level[g].group) continue;
        const std::vector<Level> args = splitArguments(level[g].children);
        if (args.size() < 3) continue;
        Level out;
        out.push_back(Node{word(QStringLiteral("CASE"))});
        size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            for (const Token& w : {space(), word(QStringLiteral("WHEN")), space()})
                out.push_back(Node{w});
            out.push_back(groupOf(args[0]));
            for (const Token& w : {space(), word(QStringLiteral("IS")), space()})
                out.push_back(Node{w});
            out.push_back(groupOf(args[k]));
            for (const Token& w : {space(), word(QStringLiteral("THEN")), space()})
                out.push_back(Node{w});
            out.push_back(groupOf(args[k + 1]));
        }
        if (k < args.size()) {
            for (const Token& w : {space(), word(QStringLiteral("ELSE")), space()})
                out.push_back(Node{w});
            out.push_back(groupOf(args[k]));
        }
        out.push_back(Node{space()});
        out.push_back(Node{word(QStringLiteral("END"))});
        level.erase(level.begin() + i, level.begin() + g + 1);
        level.insert(level.begin() + i, out.begin(), out.end());
        i += static_cast<int>(out.size()) - 1;
    }
}

// Recursive-descent recogniser of additive chains over one level's significant nodes.
class ChainParser {
public:
    explicit ChainParser(const Level& level) : l_(level) {}

    bool startsFactor(int i) const {
        if (i < 0) return false;
        const Node& n = l_[i];
        if (n.group) return true;
        switch (n.token.kind) {
            case TokenKind::Number:
            case TokenKind::String:
            case TokenKind::Quoted:
            case TokenKind::Parameter:
                return true;
            case TokenKind::Word:
                return !isReserved(n.token) || n.token.isWord(QLatin1StringView("CASE")) ||
                       n.token.isWord(QLatin1StringView("NULL"));
            case TokenKind::Symbol:
                return n.token.text == QLatin1String("+") || n.token.text == QLatin1String("-");
            default:
                return false;
        }
    }

    // End (exclusive, a node index) of the factor starting at `i`, or -1.
    int factor(int i) const {
        while (i >= 0 && (nodeSymbol(l_[i], QLatin1StringView("+")) ||
                          nodeSymbol(l_[i], QLatin1StringView("-"))))
            i = nextSigNode(l_, i);
        if (!startsFactor(i)) return -1;
        const Node& n = l_[i];
        if (n.group) return i + 1;
        if (n.token.isWord(QLatin1StringView("CASE"))) {
            int depth = 0;
            for (int k = i; k < static_cast<int>(l_.size()); ++k) {
                if (nodeWord(l_[k], QLatin1StringView("CASE"))) ++depth;
                if (nodeWord(l_[k], QLatin1StringView("END")) && --depth == 0) return k + 1;
            }
            return -1;
        }
        int end = i;
        if (n.token.kind == TokenKind::Word || n.token.kind == TokenKind::Quoted) {
            for (;;) {
                const int dot = nextSigNode(l_, end);
                const int part = dot >= 0 ? nextSigNode(l_, dot) : -1;
                if (dot < 0 || !nodeSymbol(l_[dot], QLatin1StringView(".")) || part < 0 ||
                    l_[part].group)
                    break;
                end = part;
            }
            const int call = nextSigNode(l_, end);
            if (call >= 0 && l_[call].group) end = call;
        }
        return end + 1;
    }

    int term(int i) const {
        int end = factor(i);
        while (end > 0) {
            const int op = nextSigNode(l_, end - 1);
            if (op < 0 || !(nodeSymbol(l_[op], QLatin1StringView("*")) ||
                            nodeSymbol(l_[op], QLatin1StringView("/")) ||
                            nodeSymbol(l_[op], QLatin1StringView("%"))))
                break;
            const int more = factor(nextSigNode(l_, op));
            if (more < 0) break;
            end = more;
        }
        return end;
    }

    struct Chain {
        int end = -1;
        std::vector<std::pair<int, int>> terms;  // [from, to) node ranges
        std::vector<QString> ops;                // between terms
    };

    Chain chain(int i) const {
        Chain c;
        int end = term(i);
        if (end < 0) return c;
        c.terms.push_back({i, end});
        for (;;) {
            const int op = nextSigNode(l_, end - 1);
            if (op < 0 || l_[op].group) break;
            const QString& text = l_[op].token.text;
            if (l_[op].token.kind != TokenKind::Symbol ||
                (text != QLatin1String("+") && text != QLatin1String("-") &&
                 text != QLatin1String("||")))
                break;
            const int start = nextSigNode(l_, op);
            const int more = term(start);
            if (more < 0) break;
            c.ops.push_back(text);
            c.terms.push_back({start, more});
            end = more;
        }
        c.end = end;
        return c;
    }

private:
    const Level& l_;
};

// Oracle gives || the precedence of + and -, and ignores NULL operands: rebuild every
// additive chain holding || as nested ora_concat(...) and parenthesised arithmetic.
void rewriteConcatenation(Level& level) {
    // CASE bodies first: their inner chains are independent expressions.
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        if (!nodeWord(level[i], QLatin1StringView("CASE"))) continue;
        int depth = 0, end = -1;
        for (int k = i; k < static_cast<int>(level.size()); ++k) {
            if (nodeWord(level[k], QLatin1StringView("CASE"))) ++depth;
            if (nodeWord(level[k], QLatin1StringView("END")) && --depth == 0) {
                end = k;
                break;
            }
        }
        if (end < 0) break;
        Level inner(level.begin() + i + 1, level.begin() + end);
        rewriteConcatenation(inner);
        level.erase(level.begin() + i + 1, level.begin() + end);
        level.insert(level.begin() + i + 1, inner.begin(), inner.end());
        i += static_cast<int>(inner.size()) + 1;
    }
    ChainParser parser(level);
    Level out;
    int i = 0;
    while (i < static_cast<int>(level.size())) {
        if (level[i].isTrivia() || !parser.startsFactor(i)) {
            out.push_back(level[i++]);
            continue;
        }
        const ChainParser::Chain c = parser.chain(i);
        if (c.end < 0) {
            out.push_back(level[i++]);
            continue;
        }
        if (std::find(c.ops.begin(), c.ops.end(), QStringLiteral("||")) == c.ops.end()) {
            out.insert(out.end(), level.begin() + i, level.begin() + c.end);
            i = c.end;
            continue;
        }
        auto termNodes = [&](size_t k) {
            return Level(level.begin() + c.terms[k].first, level.begin() + c.terms[k].second);
        };
        Level acc = termNodes(0);
        size_t k = 1;
        while (k < c.terms.size()) {
            const QString& op = c.ops[k - 1];
            if (op == QLatin1String("||")) {
                Level args = acc;
                while (k < c.terms.size() && c.ops[k - 1] == QLatin1String("||")) {
                    args.push_back(Node{symbol(QStringLiteral(","))});
                    args.push_back(Node{space()});
                    const Level t = termNodes(k++);
                    args.insert(args.end(), t.begin(), t.end());
                }
                acc = Level{Node{word(QLatin1String(dialect::kConcat))}, groupOf(args)};
            } else {
                Level content = acc;
                content.push_back(Node{space()});
                content.push_back(Node{symbol(op)});
                content.push_back(Node{space()});
                const Level t = termNodes(k++);
                content.insert(content.end(), t.begin(), t.end());
                acc = Level{groupOf(content)};
            }
        }
        out.insert(out.end(), acc.begin(), acc.end());
        i = c.end;
    }
    level = std::move(out);
}

void rewriteLevel(Level& level) {
    for (Node& node : level)
        if (node.group) rewriteLevel(node.children);
    rewriteDecode(level);
    rewriteConcatenation(level);
}

}  // namespace

RewriteResult rewriteStatement(QStringView oracleSql, const QStringList& parameterlessFunctions) {
    RewriteResult result;
    Tokens tokens = tokenize(oracleSql);
    nameSelectLists(tokens, result.facts, parameterlessFunctions);
    tokens = rewriteTokens(tokens, parameterlessFunctions, result.facts);
    orderNullsOracleStyle(tokens);
    compareNumericLiteralsAsOracle(tokens);
    size_t pos = 0;
    Level tree = buildTree(tokens, pos, false);
    rewriteLevel(tree);
    flatten(tree, result.sql);
    return result;
}

}  // namespace db::sqlite
