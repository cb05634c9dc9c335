/*
 * Gives the rewrite passes what they share: making tokens, finding their way in a token list,
 * recognising words and limiting nesting. Positions are plain indexes into the list, with -1 for
 * "not found", and go stale once tokens are inserted before them. The tests sigIs, sigWord and
 * isComparison accept -1 and answer false, so a search result can be passed to them unchecked.
 * Keywords are compared without regard to case, through isWordIn wherever there is a list of them.
 */
#include <cstring>

#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

// The text is taken as it is, even when it holds more than one word: checkSingleRowSubqueries puts
// a whole piece of a query in one token, whose parentheses matchingParen then does not count.
Token word(const QString& text) {
    return {TokenKind::Word, text};
}
Token symbol(const QString& text) {
    return {TokenKind::Symbol, text};
}
Token space() {
    return {TokenKind::Space, QStringLiteral(" ")};
}
// Takes the bare name and doubles the quotes inside it: a"b becomes "a""b".
Token quoted(const QString& name) {
    QString text = name;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return {TokenKind::Quoted, QLatin1Char('"') + text + QLatin1Char('"')};
}
// Takes the bare value, not one already escaped: it's becomes 'it''s', and a second pass would
// double the quotes again.
Token stringLiteral(const QString& value) {
    QString text = value;
    text.replace(QLatin1String("'"), QLatin1String("''"));
    return {TokenKind::String, QLatin1Char('\'') + text + QLatin1Char('\'')};
}

// Index of the next (previous) significant token, or -1.
int nextSig(const Tokens& t, int i) {
    // Starts after `i`, so -1 gives the first significant token of the list. A failed search
    // passed back in thus starts over instead of failing again, and has to be checked before its
    // result is used.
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
    // `open` must be the index of a "(": it brings the depth to 1, and the ")" that returns it to
    // 0 is the match.
    int depth = 0;
    for (int i = open; i < static_cast<int>(t.size()); ++i) {
        if (t[i].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[i].isSymbol(QLatin1StringView(")")) && --depth == 0) return i;
    }
    return -1;
}

// Finds the commas of this call alone: f(a, g(b, c), d) gives two. An empty result means one
// argument or none, which the caller has to tell apart.
std::vector<int> argumentCommas(const Tokens& t, int open, int close) {
    std::vector<int> commas;
    int depth = 0;
    for (int k = open + 1; k < close; ++k) {
        if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && t[k].isSymbol(QLatin1StringView(","))) commas.push_back(k);
    }
    return commas;
}

bool callAt(const Tokens& t, int i, std::initializer_list<const char*> names, int* open,
            int* close) {
    // A name after a "." belongs to a package or another qualifier and is not the function meant.
    // On this return `open` and `close` are left as they were, so they are to be read after true
    // alone.
    if (t[i].kind != TokenKind::Word || !isWordIn(t[i], names) ||
        sigIs(t, prevSig(t, i), QLatin1StringView(".")))
        return false;
    *open = nextSig(t, i);
    *close = sigIs(t, *open, QLatin1StringView("(")) ? matchingParen(t, *open) : -1;
    return *close >= 0;
}

namespace {

// The capital of an ASCII letter; any other character as it is.
inline char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// Whether `text`, all of it ASCII, is `word` (ASCII) but for the case of its letters.
inline bool asciiEqualsIgnoringCase(const QChar* text, const char* word, qsizetype size) {
    for (qsizetype k = 0; k < size; ++k)
        if (asciiUpper(text[k].unicode()) != asciiUpper(char16_t(uchar(word[k])))) return false;
    return true;
}

}  // namespace

bool isWordIn(const Token& t, std::initializer_list<const char*> words) {
    if (t.kind != TokenKind::Word || t.text.isEmpty()) return false;
    // Every pass asks this of every token. A word all of ASCII is compared letter by letter;
    // any other (whose case folding may give ASCII letters: the long s) as Qt compares text.
    const QChar* text = t.text.constData();
    const qsizetype size = t.text.size();
    bool ascii = true;
    for (qsizetype k = 0; k < size && ascii; ++k) ascii = text[k].unicode() < 0x80;
    if (ascii) {
        // There is a first character, as empty text was turned away above.
        const char16_t first = asciiUpper(text[0].unicode());
        for (const char* w : words) {
            if (first != asciiUpper(char16_t(uchar(w[0])))) continue;
            // The lengths must agree before the letters are compared, since
            // asciiEqualsIgnoringCase reads `size` characters of both.
            if (qsizetype(std::strlen(w)) == size && asciiEqualsIgnoringCase(text, w, size))
                return true;
        }
        return false;
    }
    // The first letter and the length rule out most words before the comparison.
    const char16_t first = t.text.front().toUpper().unicode();
    for (const char* w : words) {
        if (first != QChar::toUpper(char16_t(uchar(w[0])))) continue;
        const QLatin1StringView word(w);
        if (word.size() == t.text.size() && t.text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isComparison(const Tokens& t, int k) {
    static const QStringList comparisons = {"=", "<>", "!=", "<", "<=", ">", ">="};
    return k >= 0 && t[k].kind == TokenKind::Symbol && comparisons.contains(t[k].text);
}

// Words that end an expression or a list item; never a column, a function or an alias.
bool isReserved(const Token& t) {
    // A word missing here passes for a name: inExpression takes an unlisted word before "(" for a
    // call, and alwaysOneRow skips one after an aggregate as its alias.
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

// The whole dotted name has to match, not its last part.
bool isKnownFunction(const QString& dotted, const QStringList& parameterless) {
    for (const QString& f : parameterless)
        if (f.compare(dotted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void throwTooComplex(const QString& what) {
    throw Error(QStringLiteral("Statement too complex: %1").arg(what));
}

// Parentheses and CASE share one count, so "((CASE" is three deep. A depth of kMaxNesting is still
// accepted; one more throws.
void checkNesting(const Tokens& t) {
    int depth = 0;
    for (const Token& tok : t) {
        if (tok.isSymbol(QLatin1StringView("(")) || tok.isWord(QLatin1StringView("CASE"))) {
            if (++depth > kMaxNesting)
                throwTooComplex(
                    QStringLiteral("more than %1 nested parentheses or CASE expressions")
                        .arg(kMaxNesting));
        } else if (depth > 0 &&
                   (tok.isSymbol(QLatin1StringView(")")) || tok.isWord(QLatin1StringView("END")))) {
            --depth;
        }
    }
}

}  // namespace db::dialect::rewrite
