// A column compared with a number literal compares as a number, as Oracle converts a text
// column to a number there: `WHERE text_col < 10`.
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

bool isSign(const Tokens& t, int k) {
    return sigIs(t, k, QLatin1StringView("-")) || sigIs(t, k, QLatin1StringView("+"));
}

bool isNamePart(const Token& tok) {
    return tok.kind == TokenKind::Quoted || (tok.kind == TokenKind::Word && !isReserved(tok) &&
                                             !isWordIn(tok, {"ROWNUM", "LEVEL", "ROWID"}));
}

// Where a comparison stands alone as a condition: nothing of an expression before it.
bool startsCondition(const Tokens& t, int k) {
    return k < 0 || sigIs(t, k, QLatin1StringView("(")) ||
           isWordIn(t[k], {"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"});
}

// Nothing of an expression after it.
bool endsCondition(const Tokens& t, int k) {
    if (k < 0) return true;
    if (t[k].kind == TokenKind::Symbol)
        return t[k].text == QLatin1String(")") || t[k].text == QLatin1String(",") ||
               t[k].text == QLatin1String(";");
    return t[k].kind == TokenKind::Word && isReserved(t[k]);
}

// The first token of the column (possibly qualified) ending at `last`, or -1.
int columnStart(const Tokens& t, int last) {
    if (last < 0 || !isNamePart(t[last])) return -1;
    int first = last;
    while (sigIs(t, prevSig(t, first), QLatin1StringView(".")) &&
           prevSig(t, prevSig(t, first)) >= 0 && isNamePart(t[prevSig(t, prevSig(t, first))]))
        first = prevSig(t, prevSig(t, first));
    return first;
}

// The last token of the column starting at `first`, or -1.
int columnEnd(const Tokens& t, int first) {
    if (first < 0 || !isNamePart(t[first])) return -1;
    int last = first;
    while (sigIs(t, nextSig(t, last), QLatin1StringView(".")) &&
           nextSig(t, nextSig(t, last)) >= 0 && isNamePart(t[nextSig(t, nextSig(t, last))]))
        last = nextSig(t, nextSig(t, last));
    // A call is no column.
    return sigIs(t, nextSig(t, last), QLatin1StringView("(")) ? -1 : last;
}

// The text of the significant tokens from `from` to `to`.
QString significant(const Tokens& t, int from, int to) {
    QString text;
    for (int k = from; k <= to; ++k)
        if (!t[k].isTrivia()) text += t[k].text;
    return text;
}

// SQLite: (ora_is_number(col) AND col op CAST(n AS NUMERIC)); the NUMERIC side makes SQLite
// convert a text column's value to a number, and keeps an index on a number column usable.
// PostgreSQL: CAST(col AS numeric) op n.
// One token: the later passes have nothing to rewrite in a column and a number.
Token comparison(const QString& column, const Token& op, const QString& number, bool numberFirst,
                 Target target) {
    const bool sqlite = target == Target::Sqlite;
    const QString side = sqlite ? column : QStringLiteral("CAST(%1 AS numeric)").arg(column);
    const QString value = sqlite ? QStringLiteral("CAST(%1 AS NUMERIC)").arg(number) : number;
    const QString compared =
        numberFirst ? value + u' ' + op.text + u' ' + side : side + u' ' + op.text + u' ' + value;
    if (!sqlite) return word(compared);
    return word(QStringLiteral("(%1(%2) AND %3)")
                    .arg(QLatin1String(functions::kIsNumber), column, compared));
}

struct Match {
    int first = -1, last = -1;  // the whole comparison, tokens of `t`
    Token replacement{TokenKind::Word, {}};
};

// `col op [sign] n` or `[sign] n op col` standing alone, with the number at `n`.
bool matchAt(const Tokens& t, int n, Target target, Match& m) {
    int numberFirst = isSign(t, prevSig(t, n)) ? prevSig(t, n) : n;
    // col op n
    const int op = prevSig(t, numberFirst);
    if (isComparison(t, op) && endsCondition(t, nextSig(t, n))) {
        const int first = columnStart(t, prevSig(t, op));
        if (first >= 0 && startsCondition(t, prevSig(t, first))) {
            m.first = first;
            m.last = n;
            m.replacement = comparison(significant(t, first, prevSig(t, op)), t[op],
                                       significant(t, numberFirst, n), false, target);
            return true;
        }
    }
    // n op col
    const int after = nextSig(t, n);
    if (isComparison(t, after) && startsCondition(t, prevSig(t, numberFirst))) {
        const int first = nextSig(t, after);
        const int last = columnEnd(t, first);
        if (last >= 0 && endsCondition(t, nextSig(t, last))) {
            m.first = numberFirst;
            m.last = last;
            m.replacement = comparison(significant(t, first, last), t[after],
                                       significant(t, numberFirst, n), true, target);
            return true;
        }
    }
    return false;
}

}  // namespace

void compareColumnsWithNumbersAsOracle(Tokens& t, Target target) {
    Tokens out;
    int copied = 0;  // tokens of `t` before this index are in `out`
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::Number) continue;
        Match m;
        if (!matchAt(t, i, target, m) || m.first < copied) continue;
        if (out.empty()) out.reserve(t.size() + 16);
        out.insert(out.end(), t.begin() + copied, t.begin() + m.first);
        out.push_back(m.replacement);
        copied = m.last + 1;
        i = m.last;
    }
    if (copied == 0) return;
    out.insert(out.end(), t.begin() + copied, t.end());
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
