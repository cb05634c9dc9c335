// The dialect tokenizer over any text: every character lands in exactly one non-empty token,
// line numbers count the line breaks before each token, and only the last token can be open.
#include <QString>

#include "db/db.h"
#include "fuzz_support.h"
#include "tokenizer.h"

using namespace db::dialect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // UTF-16 as it comes reaches lone surrogates and every code point; UTF-8 reads as SQL text.
    const bool utf16 = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QString sql =
        utf16 ? QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2))
              : QString::fromStdString(bytes);

    const std::vector<Token> tokens = tokenize(sql);
    FUZZ_CHECK(joinTokens(tokens) == sql, sql);
    int line = 1;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        FUZZ_CHECK(!t.text.isEmpty(), sql);
        FUZZ_CHECK(t.line == line, sql);
        FUZZ_CHECK(!t.unclosed || i + 1 == tokens.size(), sql);
        line += int(t.text.count(u'\n'));
        if (t.kind == TokenKind::String || t.kind == TokenKind::Quoted) {
            const QChar quote = t.text.front();
            FUZZ_CHECK(quote == (t.kind == TokenKind::String ? u'\'' : u'"'), t.text);
            // A closed literal gives back what was between its quotes, doubled quotes undone.
            if (!t.unclosed) {
                QString requoted = unquote(t);
                requoted.replace(quote, QString(2, quote));
                FUZZ_CHECK(quote + requoted + quote == t.text, t.text);
            }
        }
        if (t.kind == TokenKind::Parameter) FUZZ_CHECK(!parameterName(t).isEmpty(), t.text);
        // Words and numbers never run into each other: the next token starts something else.
        if (i + 1 < tokens.size() && t.kind == TokenKind::Word)
            FUZZ_CHECK(tokens[i + 1].kind != TokenKind::Word, sql);
    }
    bool open = false;
    try {
        checkClosed(tokens);
    } catch (const db::Error&) {
        open = true;
    }
    FUZZ_CHECK(open == (!tokens.empty() && tokens.back().unclosed), sql);
    return 0;
}
