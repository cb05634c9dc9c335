// Lexical tokens of the Oracle dialect. Every character of the input belongs to exactly one
// token, so joining the tokens' texts gives the input back.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace db::dialect {

enum class TokenKind {
    Space,      // blanks and line breaks
    Comment,    // -- to end of line, or /* ... */
    Word,       // identifier or keyword
    Quoted,     // "quoted identifier"
    String,     // 'string literal', quotes doubled inside
    Number,     // 12, 1.5, .5, 1e3
    Parameter,  // :NAME or :1
    Symbol,     // operators and punctuation: || <= >= <> != ( ) , ; . + - * / = < > %
};

struct Token {
    TokenKind kind;
    QString text;
    int line = 1;           // 1-based line where the token starts
    bool unclosed = false;  // a block comment, string or quoted name cut off by the end

    bool isTrivia() const { return kind == TokenKind::Space || kind == TokenKind::Comment; }
    bool isSymbol(QLatin1StringView s) const { return kind == TokenKind::Symbol && text == s; }
    bool isWord(QLatin1StringView w) const {
        return kind == TokenKind::Word && text.size() == w.size() && sameWordText(text, w);
    }

private:
    // `text` is `w` but for the case of its letters. The passes ask it of every token: ASCII is
    // compared letter by letter, anything else (whose case folding may give ASCII letters: the
    // long s) as Qt compares text. The sizes are equal.
    static bool sameWordText(const QString& text, QLatin1StringView w) {
        const QChar* c = text.constData();
        for (qsizetype k = 0; k < w.size(); ++k) {
            const char16_t a = c[k].unicode();
            if (a >= 0x80) return text.compare(w, Qt::CaseInsensitive) == 0;
            const char16_t b = uchar(w.data()[k]);
            if (a == b) continue;
            const char16_t lower = a | 0x20;  // a letter's small form
            if (lower != (b | 0x20) || lower < u'a' || lower > u'z') return false;
        }
        return true;
    }
};

std::vector<Token> tokenize(QStringView sql);
// Throws db::Error with Oracle's message for a block comment, string literal or quoted name
// left open at the end of the text: SQLite would run the statement with the comment ignored.
void checkClosed(const std::vector<Token>& tokens);
QString joinTokens(const std::vector<Token>& tokens);

// Parameter name without the colon, as written.
inline QString parameterName(const Token& token) {
    return token.text.mid(1);
}
// Text of a quoted identifier or string literal without its quotes, doubled quotes undone.
QString unquote(const Token& token);

}  // namespace db::dialect
