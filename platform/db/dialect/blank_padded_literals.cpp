// Two text literals compare blank-padded, as Oracle compares CHAR values: 'a ' = 'a'.
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

// The literal without its trailing blanks, which blank-padding makes no difference.
Token unpadded(const Token& literal) {
    QString value = unquote(literal);
    while (value.endsWith(QLatin1Char(' '))) value.chop(1);
    return stringLiteral(value);
}

bool endsWithBlank(const Token& literal) {
    return literal.text.size() > 2 && literal.text[literal.text.size() - 2] == QLatin1Char(' ');
}

}  // namespace

void compareLiteralsBlankPadded(Tokens& t) {
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::String) continue;
        const int op = nextSig(t, i);
        const int other = nextSig(t, op);
        if (!isComparison(t, op) || other < 0 || t[other].kind != TokenKind::String) continue;
        // Only where the comparison is of the two literals alone.
        const int before = prevSig(t, i), after = nextSig(t, other);
        const auto partOfExpression = [&](int k) {
            return k >= 0 && t[k].kind == TokenKind::Symbol &&
                   (t[k].text == QLatin1String("||") || t[k].text == QLatin1String("+") ||
                    t[k].text == QLatin1String("-") || t[k].text == QLatin1String("*") ||
                    t[k].text == QLatin1String("/"));
        };
        if (partOfExpression(before) || partOfExpression(after)) continue;
        if (endsWithBlank(t[i])) t[i] = unpadded(t[i]);
        if (endsWithBlank(t[other])) t[other] = unpadded(t[other]);
        i = other;
    }
}

}  // namespace db::dialect::rewrite
