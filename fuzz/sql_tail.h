// Checks on the statements that the lookup and consult windows build around outside text: the
// text tokenized as the dialect reads it, trivia dropped, so that a check can say which tokens a
// typed word or a column name became.
#pragma once

#include <QStringList>
#include <vector>

#include "tokenizer.h"

namespace fuzz {

// The tokens of `sql` without blanks and comments.
inline std::vector<db::dialect::Token> solidTokens(const QString& sql) {
    std::vector<db::dialect::Token> out;
    for (db::dialect::Token& t : db::dialect::tokenize(sql))
        if (!t.isTrivia() || t.unclosed) out.push_back(std::move(t));
    return out;
}

// Whether `lines`, joined as the engine joins a statement's lines, leave nothing open.
inline bool closed(const QStringList& lines) {
    const std::vector<db::dialect::Token> tokens = db::dialect::tokenize(lines.join(u'\n'));
    return tokens.empty() || !tokens.back().unclosed;
}

// Whether `tokens` end in ORDER BY "<name>" (a closed quoted name that reads back as `name`),
// followed by `after` more tokens.
inline bool endsInOrderBy(const std::vector<db::dialect::Token>& tokens, const QString& name,
                          size_t after = 0) {
    if (tokens.size() < 3 + after) return false;
    const size_t q = tokens.size() - 1 - after;
    const db::dialect::Token& quoted = tokens[q];
    return tokens[q - 2].isWord(QLatin1StringView("ORDER")) &&
           tokens[q - 1].isWord(QLatin1StringView("BY")) &&
           quoted.kind == db::dialect::TokenKind::Quoted && !quoted.unclosed &&
           db::dialect::unquote(quoted) == name;
}

}  // namespace fuzz
