/*
 * Parses a statement's tokens into nested parenthesis groups, rewrites them and prints SQL again.
 * rewriteLevel works from the innermost group outwards: at each level it first turns DECODE into
 * CASE, then rebuilds the chains that contain || as concatenation calls. ChainParser only finds
 * where a chain begins and ends, so the chain pass builds its result apart and swaps it in last.
 * Tokens outside a rewritten construct keep their text, blanks included, and unbalanced
 * parentheses pass through as they came.
 */
#include <algorithm>

#include "rewrite_passes.h"

namespace db::sqlite::rewrite {

namespace {

// Expression tree: DECODE and the concatenation operator.
struct Node {
    Token token;                 // the token, or "(" of a group
    std::vector<Node> children;  // a group's content
    bool group = false;
    bool closed = false;  // a group with its ")"
    bool isTrivia() const { return !group && token.isTrivia(); }
};
using Level = std::vector<Node>;

// A nested call stops at its closing parenthesis without consuming it, so the caller can tell a
// closed group from one cut off by the end of the input. At the top level a stray ")" becomes an
// ordinary node and the scan goes on.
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

// The ")" is printed only if one was read or the group was made by groupOf; adding it to an
// unclosed group would alter the input.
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

// Commas inside nested parentheses lie in a child group, so only those of this level separate:
// "f(a, b), c" gives two arguments. Empty content gives one empty argument, not none.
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

// The search starts after i, so passing end - 1 looks from end onwards.
int nextSigNode(const Level& l, int i) {
    for (++i; i < static_cast<int>(l.size()); ++i)
        if (!l[i].isTrivia()) return i;
    return -1;
}

// DECODE(x, s1, r1, ..., d) -> CASE WHEN (x) IS (s1) THEN (r1) ... ELSE (d) END
void rewriteDecode(Level& level) {
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        if (!nodeWord(level[i], QLatin1StringView("DECODE"))) continue;
        const int g = nextSigNode(level, i);
        if (g < 0 || !level[g].group) continue;
        const std::vector<Level> args = splitArguments(level[g].children);
        // Without x, one search value and one result there is no branch to build, so the call
        // stays as written.
        if (args.size() < 3) continue;
        Level out;
        out.push_back(Node{word(QStringLiteral("CASE"))});
        size_t k = 1;
        // Pairs are taken while both halves exist: for DECODE(x, 1, 'a', 2, 'b', 'c') k is 1, then
        // 3, and ends at 5, the index of the default 'c'. Without 'c' it also ends at 5, now past
        // the last argument, so there is no ELSE and an unmatched x gives NULL.
        for (; k + 1 < args.size(); k += 2) {
            for (const Token& w : {space(), word(QStringLiteral("WHEN")), space()})
                out.push_back(Node{w});
            // x is copied into each WHEN; the parentheses keep an operator inside it from mixing
            // with IS.
            out.push_back(groupOf(args[0]));
            // IS, unlike =, is true in SQLite when both sides are NULL, so a NULL search value
            // matches a NULL x.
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
        // Lands on the new END, so the loop's increment continues after it. DECODEs inside the
        // arguments were already rewritten with their group.
        i += static_cast<int>(out.size()) - 1;
    }
}

// Recursive-descent recogniser of additive chains over one level's significant nodes.
class ChainParser {
public:
    explicit ChainParser(const Level& level) : l_(level) {}

    // Reserved words do not start an operand, except CASE and NULL. A sign counts because factor()
    // skips leading ones.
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
            // Nested CASEs are counted so that the END found is that of the first one; with no
            // such END there is no factor.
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
                // Searching on from -1 would start over at the level's first node, hence the test
                // of dot.
                const int part = dot >= 0 ? nextSigNode(l_, dot) : -1;
                if (dot < 0 || !nodeSymbol(l_[dot], QLatin1StringView(".")) || part < 0 ||
                    l_[part].group)
                    break;
                end = part;
            }
            // A group after the name is its argument list and belongs to the factor, as in
            // pkg.f(x).
            const int call = nextSigNode(l_, end);
            if (call >= 0 && l_[call].group) end = call;
        }
        return end + 1;
    }

    // These operators bind tighter than + and ||, so 'a' || 2 * 3 has the terms 'a' and 2 * 3. An
    // operator with no factor after it is left out of the term.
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

    // ops[k - 1] stands before terms[k], so there is one operator fewer than terms. end stays -1
    // when no term was found.
    struct Chain {
        int end = -1;
        std::vector<std::pair<int, int>> terms;  // [from, to) node ranges
        std::vector<QString> ops;                // between terms
    };

    // The end is one past the last term's last node, so trivia after it, or a trailing operator
    // without an operand, is left for the caller to copy.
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
        // The parser takes CASE ... END as a single factor and reports no chains inside it, so
        // they have to be rebuilt before the pass below.
        rewriteConcatenation(inner);
        level.erase(level.begin() + i + 1, level.begin() + end);
        level.insert(level.begin() + i + 1, inner.begin(), inner.end());
        // Lands on END, whose index moved with the length of the new body; the increment then goes
        // past it.
        i += static_cast<int>(inner.size()) + 1;
    }
    // The parser refers to level and its chains hold indexes into it, so level must stay unchanged
    // until out replaces it at the end.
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
        // Without || the nodes are copied as they are, since SQLite already groups + and - from
        // left to right.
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
        // Folds from left to right, acc holding what is built so far. 1 + 2 || 'x' becomes (1 +
        // 2), then a call on (1 + 2) and 'x'; SQLite alone would join 2 and 'x' first. Trivia
        // between terms is replaced by single blanks.
        while (k < c.terms.size()) {
            const QString& op = c.ops[k - 1];
            if (op == QLatin1String("||")) {
                Level args = acc;
                // A run of || is gathered into one call: a || b || c gives three arguments, not a
                // call within a call.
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
    // The order matters. Both passes below look at one level only, so the groups have to be
    // finished first. DECODE goes before concatenation because that pass moves terms into new
    // groups, where a DECODE of this level would no longer be found.
    for (Node& node : level)
        if (node.group) rewriteLevel(node.children);
    rewriteDecode(level);
    rewriteConcatenation(level);
}

}  // namespace

QString rewriteExpressions(const Tokens& t) {
    size_t pos = 0;
    Level tree = buildTree(t, pos, false);
    rewriteLevel(tree);
    QString sql;
    flatten(tree, sql);
    return sql;
}

}  // namespace db::sqlite::rewrite
