/*
 * Cuts a statement into tokens in one left-to-right pass and offers helpers that work on the
 * result. The first character, at times with the one after it, picks the kind, then a scan finds
 * the end. Text cut off by the end of input raises no error during the pass: the token is only
 * flagged, and a caller that wants an error passes the list to checkClosed.
 */
#include "tokenizer.h"

#include "db/db.h"

namespace db::dialect {

namespace {
bool isWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// End of a quoted run starting at `pos` (the opening quote); doubled quotes stay inside.
// `closed` tells whether the closing quote was found.
qsizetype quotedEnd(QStringView sql, qsizetype pos, QChar quote, bool* closed) {
    // For 'it''s' the scan meets the pair at 3 and 4, jumps to 5, and finds the closing quote at
    // 6, so the result is 7, one past it.
    qsizetype i = pos + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            *closed = true;
            return i + 1;
        }
        ++i;
    }
    *closed = false;
    return sql.size();
}
}  // namespace

std::vector<Token> tokenize(QStringView sql) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    int line = 1;
    const qsizetype n = sql.size();
    // Looks ahead without bounds checks at the call sites: past the end it gives a null character,
    // which matches none of the tests below.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        TokenKind kind = TokenKind::Symbol;
        bool closed = true;
        if (c.isSpace()) {
            kind = TokenKind::Space;
            while (end < n && sql[end].isSpace()) ++end;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // The line break is left out of the comment and starts the next Space token.
            kind = TokenKind::Comment;
            while (end < n && sql[end] != QLatin1Char('\n')) ++end;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            kind = TokenKind::Comment;
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            closed = close >= 0;
            end = closed ? close + 2 : n;
        } else if (c == QLatin1Char('\'')) {
            kind = TokenKind::String;
            end = quotedEnd(sql, i, c, &closed);
        } else if (c == QLatin1Char('"')) {
            kind = TokenKind::Quoted;
            end = quotedEnd(sql, i, c, &closed);
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            kind = TokenKind::Number;
            while (end < n && (sql[end].isDigit() || sql[end] == QLatin1Char('.'))) ++end;
            // The exponent is taken only when a digit follows it: 1e+5 is one number, while 12e
            // gives the number 12 and then the word e.
            if ((at(end) == QLatin1Char('e') || at(end) == QLatin1Char('E')) &&
                (at(end + 1).isDigit() ||
                 ((at(end + 1) == QLatin1Char('+') || at(end + 1) == QLatin1Char('-')) &&
                  at(end + 2).isDigit()))) {
                end += 2;
                while (end < n && sql[end].isDigit()) ++end;
            }
        } else if (c == QLatin1Char(':') && (isWordChar(at(i + 1)))) {
            kind = TokenKind::Parameter;
            while (end < n && isWordChar(sql[end])) ++end;
        } else if (isWordStart(c)) {
            kind = TokenKind::Word;
            while (end < n && isWordChar(sql[end])) ++end;
        } else {
            // Without these pairs <= would come out as two symbols.
            static const char* const pairs[] = {"||", "<=", ">=", "<>", "!=", "=="};
            for (const char* p : pairs) {
                if (c == QLatin1Char(p[0]) && at(i + 1) == QLatin1Char(p[1])) {
                    end = i + 2;
                    break;
                }
            }
        }
        Token token{kind, sql.mid(i, end - i).toString(), line, !closed};
        // Added after the token is built, so a token spanning several lines keeps the line it
        // starts on.
        line += static_cast<int>(token.text.count(QLatin1Char('\n')));
        tokens.push_back(std::move(token));
        i = end;
    }
    return tokens;
}

void checkClosed(const std::vector<Token>& tokens) {
    if (tokens.empty() || !tokens.back().unclosed) return;  // only the last one can be open
    switch (tokens.back().kind) {
        case TokenKind::Comment:
            throw Error(QStringLiteral("ORA-01742: comment not properly terminated"), 1742);
        case TokenKind::Quoted:
            throw Error(QStringLiteral("ORA-01740: missing double quote in identifier"), 1740);
        // Only strings get here, since no other kind is ever flagged unclosed.
        default:
            throw Error(QStringLiteral("ORA-01756: quoted string not properly terminated"), 1756);
    }
}

QString joinTokens(const std::vector<Token>& tokens) {
    QString text;
    for (const Token& t : tokens) text += t.text;
    return text;
}

QString unquote(const Token& token) {
    QString text = token.text;
    // A lone opening quote has nothing to strip and is returned as it is.
    if (text.size() < 2) return text;
    const QChar quote = text[0];
    // An unclosed token loses just its opening quote: 'ab gives ab.
    text = text.mid(1, text.endsWith(quote) ? text.size() - 2 : text.size() - 1);
    text.replace(QString(2, quote), QString(quote));
    return text;
}

}  // namespace db::dialect
