// Calls of Oracle's functions with a number of arguments Oracle does not take are refused as
// Oracle refuses them when it reads the statement (ORA-00909), where a server would give them a
// meaning of its own: PostgreSQL's LOG(n) is the logarithm to base 10.
#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

struct Arity {
    const char* function;
    int least, most;
};

const Arity kArities[] = {
    {"LOG", 2, 2},  // LOG(base, n)
};

// Words after which a name followed by "(" is a table and its columns, not a call.
bool namesTable(const Tokens& t, int k) {
    return k >= 0 && isWordIn(t[k], {"INTO", "TABLE", "ON", "REFERENCES", "EXISTS", "VIEW", "INDEX",
                                     "TRIGGER", "UPDATE", "FROM", "JOIN"});
}

// The arguments of the call whose parentheses are at `open` and `close`.
int argumentCount(const Tokens& t, int open, int close) {
    if (nextSig(t, open) == close) return 0;
    int count = 1, depth = 0;
    for (int k = open + 1; k < close; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && t[k].isSymbol(QLatin1StringView(","))) ++count;
    }
    return count;
}

}  // namespace

void checkArgumentCounts(const Tokens& t) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::Word) continue;
        for (const Arity& arity : kArities) {
            if (!t[i].isWord(QLatin1StringView(arity.function))) continue;
            const int before = prevSig(t, i), open = nextSig(t, i);
            if (sigIs(t, before, QLatin1StringView(".")) || namesTable(t, before) ||
                !sigIs(t, open, QLatin1StringView("(")))
                break;
            const int close = matchingParen(t, open);
            // A column named like the function, marked for an outer join: LOG(+).
            const int first = nextSig(t, open);
            const bool marker =
                sigIs(t, first, QLatin1StringView("+")) && nextSig(t, first) == close;
            if (close < 0 || marker) break;
            const int count = argumentCount(t, open, close);
            if (count < arity.least || count > arity.most)
                throw Error(QStringLiteral("ORA-00909: invalid number of arguments"), 909);
            break;
        }
    }
}

}  // namespace db::dialect::rewrite
