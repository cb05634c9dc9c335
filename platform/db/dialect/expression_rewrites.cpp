#include <algorithm>

#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// Expression tree: DECODE and the arithmetic and concatenation operators.
struct Node {
    Token token;                 // the token, or "(" of a group
    std::vector<Node> children;  // a group's content
    bool group = false;
    bool closed = false;  // a group with its ")"
    bool isTrivia() const { return !group && token.isTrivia(); }
};
using Level = std::vector<Node>;

// Recursion is bounded by the nesting limit the rewriter checks first.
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

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// Writes token texts one after the other, separating two texts by a blank wherever they would
// otherwise read as one different token: "/" then "*" would open a comment, two words would
// become one name, two string literals one string with a quote in it.
class Emitter {
public:
    explicit Emitter(QString& out) : out_(out) {}

    void write(const Token& token) {
        const QString& text = token.text;
        if (text.isEmpty()) return;
        if (afterLineComment_ && !text.startsWith(QLatin1Char('\n')))
            out_ += QLatin1Char('\n');
        else if (!out_.isEmpty() && wouldJoin(out_.back(), text.front()))
            out_ += QLatin1Char(' ');
        out_ += text;
        afterLineComment_ = token.kind == TokenKind::Comment &&
                            text.startsWith(QLatin1String("--")) &&
                            !text.endsWith(QLatin1Char('\n'));
    }

private:
    static bool wouldJoin(QChar a, QChar b) {
        if (isWordChar(a) && isWordChar(b)) return true;
        if ((a.isDigit() && b == QLatin1Char('.')) || (a == QLatin1Char('.') && b.isDigit()))
            return true;
        if ((a == QLatin1Char('\'') || a == QLatin1Char('"')) && a == b) return true;
        if (a == QLatin1Char(':') && isWordChar(b)) return true;
        if (a == QLatin1Char('?') && b.isDigit()) return true;
        static const char* const pairs[] = {
            "||", "<=", ">=", "<>", "!=", "==", "--", "/*", "*/", "<<", ">>", "->"};
        for (const char* p : pairs)
            if (a == QLatin1Char(p[0]) && b == QLatin1Char(p[1])) return true;
        return false;
    }

    QString& out_;
    bool afterLineComment_ = false;
};

void flatten(const Level& level, Emitter& out) {
    static const Token close = symbol(QStringLiteral(")"));
    for (const Node& node : level) {
        out.write(node.token);
        if (node.group) {
            flatten(node.children, out);
            if (node.closed) out.write(close);
        }
    }
}

Node groupOf(Level content) {
    Node node{symbol(QStringLiteral("(")), std::move(content), true, true};
    return node;
}

void append(Level& out, const Level& nodes) {
    out.insert(out.end(), nodes.begin(), nodes.end());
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

// A column, a literal or a parameter: small enough to repeat in every WHEN of a DECODE.
bool isSimpleOperand(const Level& arg) {
    std::vector<const Node*> sig;
    for (const Node& n : arg)
        if (!n.isTrivia()) sig.push_back(&n);
    if (sig.empty()) return false;
    if (sig.size() == 1 && !sig[0]->group) {
        const Token& t = sig[0]->token;
        return t.kind == TokenKind::Number || t.kind == TokenKind::String ||
               t.kind == TokenKind::Parameter || t.kind == TokenKind::Quoted ||
               (t.kind == TokenKind::Word &&
                (!isReserved(t) || t.isWord(QLatin1StringView("NULL"))));
    }
    // schema.table.column
    if (sig.size() % 2 == 0) return false;
    for (size_t k = 0; k < sig.size(); ++k) {
        const Node& n = *sig[k];
        const bool ok =
            k % 2 == 1 ? nodeSymbol(n, QLatin1StringView("."))
                       : !n.group && (n.token.kind == TokenKind::Quoted ||
                                      (n.token.kind == TokenKind::Word && !isReserved(n.token)));
        if (!ok) return false;
    }
    return true;
}

void appendWords(Level& out, std::initializer_list<Token> tokens) {
    for (const Token& t : tokens) out.push_back(Node{t});
}

// The branches of DECODE(x, s1, r1, ..., d) as a CASE writes them: WHEN <match of s_k> THEN
// (r_k) ... ELSE (d) END; `match(k)` writes the condition for the search value args[k].
template <typename Match>
void appendDecodeBranches(Level& out, const std::vector<Level>& args, Match match) {
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        appendWords(out, {space(), word(QStringLiteral("WHEN")), space()});
        match(k);
        appendWords(out, {space(), word(QStringLiteral("THEN")), space()});
        out.push_back(groupOf(args[k + 1]));
    }
    if (k < args.size()) {
        appendWords(out, {space(), word(QStringLiteral("ELSE")), space()});
        out.push_back(groupOf(args[k]));
    }
    out.push_back(Node{space()});
    out.push_back(Node{word(QStringLiteral("END"))});
}

// DECODE(x, s1, r1, ..., d). A simple x is repeated: CASE WHEN (x) IS (s1) THEN (r1) ... END,
// where IS matches NULL with NULL. Any other x is evaluated once, by a function that gives the
// position of the first matching search value: CASE ora_decode(x, s1, ...) WHEN 1 THEN (r1)
// ... END. Copying a large x into every WHEN would grow nested DECODEs exponentially.
bool isNullLiteral(const Level& arg) {
    int sig = 0;
    bool null = false;
    for (const Node& n : arg)
        if (!n.isTrivia()) {
            ++sig;
            null = nodeWord(n, QLatin1StringView("NULL"));
        }
    return sig == 1 && null;
}

// PostgreSQL: a simple x is repeated, CASE WHEN (x) IS NOT DISTINCT FROM (s1) THEN (r1) ...;
// any other x is evaluated once, CASE (x) WHEN (s1) THEN (r1) ..., where a search value that
// is the literal NULL matches by CASE WHEN (x) IS NULL: a search expression that only turns out
// NULL when run does not match a NULL x there, as it would in Oracle.
Level decodeToPostgresCase(const std::vector<Level>& args) {
    Level out;
    out.push_back(Node{word(QStringLiteral("CASE"))});
    const bool simple = isSimpleOperand(args[0]);
    bool nullSearch = false;
    for (size_t k = 1; k + 1 < args.size(); k += 2)
        nullSearch = nullSearch || isNullLiteral(args[k]);
    const bool searched = simple;
    if (!searched) {
        appendWords(out, {space()});
        out.push_back(groupOf(args[0]));
    }
    appendDecodeBranches(out, args, [&](size_t k) {
        if (searched) {
            out.push_back(groupOf(args[0]));
            appendWords(out, {space(), word(QStringLiteral("IS NOT DISTINCT FROM")), space()});
            out.push_back(groupOf(args[k]));
        } else if (isNullLiteral(args[k])) {
            // Never true in a simple CASE; the NULL branch is written before the CASE below.
            out.push_back(Node{word(QStringLiteral("NULL"))});
        } else {
            out.push_back(groupOf(args[k]));
        }
    });
    if (searched || !nullSearch) return out;
    // x matched against the literal NULL: the first such branch, tested before the rest.
    Level result;
    for (size_t n = 1; n + 1 < args.size(); n += 2) {
        if (!isNullLiteral(args[n])) continue;
        appendWords(result,
                    {word(QStringLiteral("CASE")), space(), word(QStringLiteral("WHEN")), space()});
        result.push_back(groupOf(args[0]));
        appendWords(result, {space(), word(QStringLiteral("IS NULL")), space(),
                             word(QStringLiteral("THEN")), space()});
        result.push_back(groupOf(args[n + 1]));
        appendWords(result, {space(), word(QStringLiteral("ELSE")), space()});
        result.push_back(groupOf(std::move(out)));
        appendWords(result, {space(), word(QStringLiteral("END"))});
        break;
    }
    return result;
}

// The kind of a literal standing alone as an argument; Space for anything else.
TokenKind literalKind(const Level& arg) {
    const Node* only = nullptr;
    for (const Node& n : arg) {
        if (n.isTrivia()) continue;
        if (only || n.group) return TokenKind::Space;
        only = &n;
    }
    return only && (only->token.kind == TokenKind::Number || only->token.kind == TokenKind::String)
               ? only->token.kind
               : TokenKind::Space;
}

// A number literal searched among text literals, or text among numbers: IS would not convert
// one to the other, the decode function does.
bool literalsOfTwoKinds(const std::vector<Level>& args) {
    const TokenKind x = literalKind(args[0]);
    if (x == TokenKind::Space) return false;
    for (size_t k = 1; k + 1 < args.size(); k += 2) {
        const TokenKind s = literalKind(args[k]);
        if (s != TokenKind::Space && s != x) return true;
    }
    return false;
}

Level decodeToCase(const std::vector<Level>& args) {
    Level out;
    out.push_back(Node{word(QStringLiteral("CASE"))});
    const bool simple = isSimpleOperand(args[0]) && !literalsOfTwoKinds(args);
    if (!simple) {
        Level call = args[0];
        for (size_t k = 1; k + 1 < args.size(); k += 2) {
            call.push_back(Node{symbol(QStringLiteral(","))});
            append(call, args[k]);
        }
        out.push_back(Node{space()});
        out.push_back(Node{word(QLatin1String(functions::kDecode))});
        out.push_back(groupOf(std::move(call)));
    }
    appendDecodeBranches(out, args, [&](size_t k) {
        if (simple) {
            out.push_back(groupOf(args[0]));
            appendWords(out, {space(), word(QStringLiteral("IS")), space()});
            out.push_back(groupOf(args[k]));
        } else {
            out.push_back(Node{Token{TokenKind::Number, QString::number((k + 1) / 2)}});
        }
    });
    return out;
}

void rewriteDecode(Level& level, Target target) {
    Level out;
    out.reserve(level.size());
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        const int g = nodeWord(level[i], QLatin1StringView("DECODE")) ? nextSigNode(level, i) : -1;
        if (g < 0 || !level[g].group) {
            out.push_back(std::move(level[i]));
            continue;
        }
        const std::vector<Level> args = splitArguments(level[g].children);
        if (args.size() < 3) {
            out.push_back(std::move(level[i]));
            continue;
        }
        append(out, target == Target::Postgres ? decodeToPostgresCase(args) : decodeToCase(args));
        i = g;
    }
    level = std::move(out);
}

// Index (exclusive) of the END closing the CASE at `i`, or -1.
int caseEnd(const Level& l, int i) {
    int depth = 0;
    for (int k = i; k < static_cast<int>(l.size()); ++k) {
        if (nodeWord(l[k], QLatin1StringView("CASE"))) ++depth;
        if (nodeWord(l[k], QLatin1StringView("END")) && --depth == 0) return k + 1;
    }
    return -1;
}

// Operands and operators of one level, as node ranges [from, to).
struct Operation {
    std::vector<std::pair<int, int>> operands;
    std::vector<QString> operators;  // between operands
    int end = -1;                    // past the last operand, -1 when none was read
};

// Recursive-descent recogniser of additive chains (+ - ||) of multiplicative terms (* / %)
// over one level's significant nodes.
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
        if (n.token.isWord(QLatin1StringView("CASE"))) return caseEnd(l_, i);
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
            if (call >= 0 && l_[call].group) {
                end = call;
                // An analytic function: SUM(x) OVER (...) or OVER window_name.
                const int over = nextSigNode(l_, end);
                if (over >= 0 && nodeWord(l_[over], QLatin1StringView("OVER"))) {
                    const int window = nextSigNode(l_, over);
                    if (window >= 0 &&
                        (l_[window].group || (l_[window].token.kind == TokenKind::Word &&
                                              !isReserved(l_[window].token))))
                        end = window;
                }
            }
        }
        return end + 1;
    }

    Operation term(int i) const { return operation(i, {"*", "/", "%"}, false); }
    Operation chain(int i) const { return operation(i, {"+", "-", "||"}, true); }

private:
    Operation operation(int i, std::initializer_list<const char*> ops, bool additive) const {
        Operation op;
        const int first = additive ? term(i).end : factor(i);
        if (first < 0) return op;
        op.operands.push_back({i, first});
        op.end = first;
        for (;;) {
            const int at = nextSigNode(l_, op.end - 1);
            if (at < 0 || l_[at].group || l_[at].token.kind != TokenKind::Symbol) break;
            const QString& text = l_[at].token.text;
            if (std::none_of(ops.begin(), ops.end(),
                             [&](const char* o) { return text == QLatin1String(o); }))
                break;
            const int start = nextSigNode(l_, at);
            const int more = additive ? term(start).end : factor(start);
            if (more < 0) break;
            op.operators.push_back(text);
            op.operands.push_back({start, more});
            op.end = more;
        }
        return op;
    }

    const Level& l_;
};

// SQLite accepts at most 127 arguments in a call; longer chains are folded in parts.
constexpr int kMaxCallOperands = 60;

// name(a, b, ...) over operand levels; with `operators`, ora_arith(a, '+', b, ...).
Level callOver(const QString& name, std::vector<Level> operands,
               const std::vector<QString>* operators) {
    if (operands.size() > static_cast<size_t>(kMaxCallOperands * kMaxCallOperands))
        throwTooComplex(QStringLiteral("more than %1 operands in one expression")
                            .arg(kMaxCallOperands * kMaxCallOperands));
    Level args;
    for (size_t k = 0; k < operands.size(); ++k) {
        if (k > 0 && k % kMaxCallOperands == 0) {
            // What is there becomes the first operand of the next call.
            Level folded{Node{word(name)}, groupOf(std::move(args))};
            args = std::move(folded);
        }
        if (!args.empty()) {
            appendWords(args, {symbol(QStringLiteral(",")), space()});
            if (operators) {
                args.push_back(Node{stringLiteral((*operators)[k - 1])});
                appendWords(args, {symbol(QStringLiteral(",")), space()});
            }
        }
        append(args, operands[k]);
    }
    return Level{Node{word(name)}, groupOf(std::move(args))};
}

Level range(const Level& level, std::pair<int, int> r) {
    return Level(level.begin() + r.first, level.begin() + r.second);
}

// A multiplicative term as written, or ora_arith over its factors.
Level termNodes(const Level& level, const ChainParser& parser, std::pair<int, int> r) {
    const Operation term = parser.term(r.first);
    if (term.operators.empty() || term.end != r.second) return range(level, r);
    std::vector<Level> factors;
    for (const auto& f : term.operands) factors.push_back(range(level, f));
    return callOver(QLatin1String(functions::kArithmetic), std::move(factors), &term.operators);
}

// PostgreSQL: a term as written, or with each division made exact: ((a * b))::numeric / c.
Level postgresTermNodes(const Level& level, const ChainParser& parser, std::pair<int, int> r) {
    const Operation term = parser.term(r.first);
    if (term.end != r.second ||
        std::none_of(term.operators.begin(), term.operators.end(),
                     [](const QString& o) { return o == QLatin1String("/"); }))
        return range(level, r);
    Level acc = range(level, term.operands[0]);
    for (size_t k = 1; k < term.operands.size(); ++k) {
        const QString& op = term.operators[k - 1];
        Level next;
        if (op == QLatin1String("/")) {
            Level cast{groupOf(std::move(acc))};
            appendWords(cast, {space(), word(QStringLiteral("AS")), space(),
                               word(QStringLiteral("numeric"))});
            next = Level{Node{word(QStringLiteral("CAST"))}, groupOf(std::move(cast))};
        } else {
            next = Level{groupOf(std::move(acc))};
        }
        appendWords(next, {space(), symbol(op), space()});
        append(next, range(level, term.operands[k]));
        acc = std::move(next);
    }
    return acc;
}

// CAST(value AS type).
Level castAs(Level value, const QString& type) {
    appendWords(value, {space(), word(QStringLiteral("AS")), space(), word(type)});
    return Level{Node{word(QStringLiteral("CAST"))}, groupOf(std::move(value))};
}

// PostgreSQL: an operand of || or CONCAT as Oracle turns it into text. A number has neither the
// zeros its scale adds nor the zero before its point (0.50 is '.5', PostgreSQL writes '0.50');
// anything else is its own text, or with `toChar` what TO_CHAR(x) gives it:
//   CASE WHEN <number> THEN regexp_replace(CAST(trim_scale(CAST(CASE WHEN <number> THEN
//   CAST(x AS text) END AS numeric)) AS text), '^(-?)0[.]', '\1.') ELSE CAST(x AS text) END
// with <number> CAST(pg_typeof(x) AS text) IN ('numeric', 'double precision', 'real'). The
// inner CASE keeps PostgreSQL from reading a constant text operand as a number while it plans
// the statement. A column, literal or parameter is named where needed; any other operand is
// evaluated once, in a subquery. The fixed parts are single tokens, written as they stand.
Level postgresTextOf(Level operand, bool toChar = false) {
    if (literalKind(operand) == TokenKind::String || isNullLiteral(operand)) return operand;
    static const Token testOpen = word(QStringLiteral("CASE WHEN CAST(pg_typeof("));
    static const Token thenTrimmedTestOpen =
        word(QStringLiteral(") AS text) IN ('numeric', 'double precision', 'real') THEN "
                            "regexp_replace(CAST(trim_scale(CAST(CASE WHEN CAST(pg_typeof("));
    static const Token innerThenCast =
        word(QStringLiteral(") AS text) IN ('numeric', 'double precision', 'real') THEN CAST("));
    static const Token numberEndElse =
        word(QStringLiteral(" AS text) END AS numeric)) AS text), '^(-?)0[.]', '\\1.') ELSE "));
    static const Token castOpen = word(QStringLiteral("CAST("));
    static const Token castEnd = word(QStringLiteral(" AS text) END"));
    static const Token toCharOpen = word(QStringLiteral("TO_CHAR("));
    static const Token toCharEnd = word(QStringLiteral(") END"));
    static const Token selectOpen = word(QStringLiteral("SELECT "));
    static const Token fromOpen = word(QStringLiteral(" FROM (SELECT "));
    static const Token fromEnd = word(QStringLiteral(") ora$text(ora$v)"));
    static const Token column = word(QStringLiteral("ora$v"));
    const bool simple = isSimpleOperand(operand);
    const Level value = simple ? operand : Level{Node{column}};
    Level out;
    const auto put = [&](const Token& fixed) {
        out.push_back(Node{fixed});
        append(out, value);
    };
    put(testOpen);
    put(thenTrimmedTestOpen);
    put(innerThenCast);
    out.push_back(Node{numberEndElse});
    put(toChar ? toCharOpen : castOpen);
    out.push_back(Node{toChar ? toCharEnd : castEnd});
    if (simple) return Level{groupOf(std::move(out))};
    Level select{Node{selectOpen}};
    append(select, out);
    select.push_back(Node{fromOpen});
    append(select, operand);
    select.push_back(Node{fromEnd});
    return Level{groupOf(std::move(select))};
}

// PostgreSQL: Oracle's a || b || c ignores NULL operands, gives NULL only for an empty result
// and refuses one longer than 4000 bytes (ORA-01489):
//   NULLIF(CAST(oracle.varchar2(CAST(concat(a, b, c) AS oracle.varchar2), 4004, false)
//          AS text), '')
// orafce's length check of VARCHAR2(4000) (its size given with the 4-byte header) counts bytes
// and, called as an implicit conversion, raises rather than cut; the driver's error layer reads
// that error as ORA-01489.
Level postgresConcat(std::vector<Level> operands) {
    for (Level& operand : operands) operand = postgresTextOf(std::move(operand));
    const QString varchar2 = QStringLiteral("oracle.varchar2");
    Level checked =
        castAs(callOver(QStringLiteral("concat"), std::move(operands), nullptr), varchar2);
    appendWords(checked, {symbol(QStringLiteral(",")), space(),
                          Token{TokenKind::Number, QStringLiteral("4004")},
                          symbol(QStringLiteral(",")), space(), word(QStringLiteral("false"))});
    Level args =
        castAs(Level{Node{word(varchar2)}, groupOf(std::move(checked))}, QStringLiteral("text"));
    appendWords(args, {symbol(QStringLiteral(",")), space(), stringLiteral(QString())});
    return Level{Node{word(QStringLiteral("NULLIF"))}, groupOf(std::move(args))};
}

// The operands of every CASE body are independent expressions.
void rewriteOperators(Level& level, Target target);
void rewriteCaseBodies(Level& level, Target target) {
    Level out;
    out.reserve(level.size());
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        const int end = nodeWord(level[i], QLatin1StringView("CASE")) ? caseEnd(level, i) : -1;
        if (end < 0) {
            out.push_back(std::move(level[i]));
            continue;
        }
        Level inner(std::make_move_iterator(level.begin() + i + 1),
                    std::make_move_iterator(level.begin() + end - 1));
        rewriteOperators(inner, target);
        out.push_back(std::move(level[i]));
        append(out, inner);
        out.push_back(std::move(level[end - 1]));
        i = end - 1;
    }
    level = std::move(out);
}

// Oracle gives || the precedence of + and -, ignores NULL operands of ||, divides exactly,
// refuses text that is no number (ORA-01722) and adds days to dates. Every arithmetic
// operation becomes ora_arith(a, '+', b, ...), every chain of || alone ora_concat(a, b, ...).
// PostgreSQL keeps its own operators apart from || and division (see postgresTermNodes,
// postgresConcat); a chain mixing || with + or - is folded left to right.
void rewritePostgresChain(Level& out, std::vector<Level> terms, const std::vector<QString>& ops) {
    const bool anyConcat = std::any_of(ops.begin(), ops.end(),
                                       [](const QString& o) { return o == QLatin1String("||"); });
    if (!anyConcat) {
        for (size_t k = 0; k < terms.size(); ++k) {
            if (k > 0) appendWords(out, {space(), symbol(ops[k - 1]), space()});
            append(out, terms[k]);
        }
        return;
    }
    if (std::all_of(ops.begin(), ops.end(),
                    [](const QString& o) { return o == QLatin1String("||"); })) {
        append(out, postgresConcat(std::move(terms)));
        return;
    }
    Level acc = std::move(terms[0]);
    for (size_t k = 1; k < terms.size(); ++k) {
        if (ops[k - 1] == QLatin1String("||")) {
            std::vector<Level> pair;
            pair.push_back(std::move(acc));
            pair.push_back(std::move(terms[k]));
            acc = postgresConcat(std::move(pair));
        } else {
            Level next{groupOf(std::move(acc))};
            appendWords(next, {space(), symbol(ops[k - 1]), space()});
            append(next, terms[k]);
            acc = std::move(next);
        }
    }
    append(out, acc);
}

void rewriteOperators(Level& level, Target target) {
    const bool pg = target == Target::Postgres;
    rewriteCaseBodies(level, target);
    ChainParser parser(level);
    Level out;
    int i = 0;
    while (i < static_cast<int>(level.size())) {
        const Node& node = level[i];
        if (nodeSymbol(node, QLatin1StringView("/")) && !pg) {
            // A division the parser could not read still divides exactly.
            appendWords(out,
                        {symbol(QStringLiteral("*")), space(),
                         Token{TokenKind::Number, QStringLiteral("1.0")}, space(), node.token});
            ++i;
            continue;
        }
        if (node.isTrivia() || !parser.startsFactor(i)) {
            out.push_back(node);
            ++i;
            continue;
        }
        const Operation c = parser.chain(i);
        if (c.end < 0) {
            out.push_back(node);
            ++i;
            continue;
        }
        std::vector<Level> terms;
        for (const auto& r : c.operands)
            terms.push_back(pg ? postgresTermNodes(level, parser, r) : termNodes(level, parser, r));
        if (pg) {
            rewritePostgresChain(out, std::move(terms), c.operators);
        } else if (c.operators.empty()) {
            append(out, terms.front());
        } else if (std::all_of(c.operators.begin(), c.operators.end(),
                               [](const QString& o) { return o == QLatin1String("||"); })) {
            append(out, callOver(QLatin1String(functions::kConcat), std::move(terms), nullptr));
        } else {
            append(out,
                   callOver(QLatin1String(functions::kArithmetic), std::move(terms), &c.operators));
        }
        i = c.end;
    }
    level = std::move(out);
}

// PostgreSQL: CONCAT's arguments, and a number given to TO_CHAR without a format, turned into
// text as Oracle does (postgresTextOf).
void postgresTextArguments(Level& level) {
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        const bool concat = nodeWord(level[i], QLatin1StringView("CONCAT"));
        if (!(concat || nodeWord(level[i], QLatin1StringView("TO_CHAR"))) ||
            (i > 0 && nodeSymbol(level[i - 1], QLatin1StringView("."))))
            continue;
        const int open = nextSigNode(level, i);
        if (open < 0 || !level[open].group) continue;
        std::vector<Level> args = splitArguments(level[open].children);
        if (!concat) {
            if (args.size() != 1) continue;
            // TO_CHAR(x): the number's text, or what TO_CHAR gives anything else.
            Level replaced = postgresTextOf(std::move(args[0]), true);
            level.erase(level.begin() + i, level.begin() + open + 1);
            level.insert(level.begin() + i, replaced.begin(), replaced.end());
            continue;
        }
        Level content;
        for (size_t k = 0; k < args.size(); ++k) {
            if (k > 0) content.push_back(Node{symbol(QStringLiteral(","))});
            append(content, postgresTextOf(std::move(args[k])));
        }
        level[open].children = std::move(content);
    }
}

void rewriteLevel(Level& level, Target target) {
    for (Node& node : level)
        if (node.group) rewriteLevel(node.children, target);
    rewriteDecode(level, target);
    if (target == Target::Postgres) postgresTextArguments(level);
    rewriteOperators(level, target);
}

}  // namespace

QString rewriteExpressions(const Tokens& t, Target target) {
    size_t pos = 0;
    Level tree = buildTree(t, pos, false);
    rewriteLevel(tree, target);
    QString sql;
    Emitter emitter(sql);
    flatten(tree, emitter);
    return sql;
}

}  // namespace db::dialect::rewrite
