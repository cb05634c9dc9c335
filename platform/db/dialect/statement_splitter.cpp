/*
 * Cuts a script into statements in one pass over its tokens, and tells from a statement's first
 * significant token whether it gives rows. A plain statement ends at its ";", which is dropped,
 * while an anonymous block keeps its semicolons and is closed by counting its nesting. A line
 * holding just "/" ends whatever is being read. Trivia ahead of a statement is skipped, so the
 * line recorded is that of its first significant token.
 */
#include "db/statement_splitter.h"

#include "tokenizer.h"

namespace db {

using dialect::Token;
using dialect::TokenKind;

namespace {
// A "/" with nothing but blanks beside it on its line.
bool isSlashLine(const std::vector<Token>& tokens, size_t i) {
    if (!tokens[i].isSymbol(QLatin1StringView("/"))) return false;
    auto blankUpToNewline = [](const QString& text, bool before) {
        const qsizetype nl =
            before ? text.lastIndexOf(QLatin1Char('\n')) : text.indexOf(QLatin1Char('\n'));
        return nl >= 0;
    };
    // The start and the end of the script count as line breaks, also with blanks between, so a "/"
    // on the first or last line needs no newline on that side.
    const bool startOfLine =
        i == 0 ||
        (tokens[i - 1].kind == TokenKind::Space && blankUpToNewline(tokens[i - 1].text, true)) ||
        (i == 1 && tokens[0].kind == TokenKind::Space);
    const bool endOfLine =
        i + 1 == tokens.size() ||
        (tokens[i + 1].kind == TokenKind::Space && blankUpToNewline(tokens[i + 1].text, false)) ||
        (i + 2 == tokens.size() && tokens[i + 1].kind == TokenKind::Space);
    return startOfLine && endOfLine;
}
// BEGIN opening an anonymous block, not a transaction ("BEGIN;", "BEGIN TRANSACTION").
bool opensBlock(const std::vector<Token>& tokens, size_t i) {
    if (!tokens[i].isWord(QLatin1StringView("BEGIN"))) return false;
    for (size_t k = i + 1; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.isTrivia()) continue;
        return !(t.isSymbol(QLatin1StringView(";")) || t.isWord(QLatin1StringView("TRANSACTION")) ||
                 t.isWord(QLatin1StringView("IMMEDIATE")) ||
                 t.isWord(QLatin1StringView("EXCLUSIVE")) ||
                 t.isWord(QLatin1StringView("DEFERRED")));
    }
    return false;
}
}  // namespace

std::vector<ScriptStatement> splitStatements(const QString& script) {
    const std::vector<Token> tokens = dialect::tokenize(script);
    std::vector<ScriptStatement> statements;
    ScriptStatement current;
    bool started = false, block = false;
    int depth = 0;  // BEGIN/CASE ... END nesting inside a block
    // Resets the state even when nothing was started, so a "/" line after a block's closing ";"
    // adds no empty statement.
    auto finish = [&] {
        if (started) statements.push_back(current);
        current = ScriptStatement();
        started = block = false;
        depth = 0;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Tested before the block state, so the slash ends an unfinished block too and its text
        // enters no statement.
        if (isSlashLine(tokens, i)) {
            finish();
            continue;
        }
        if (!started) {
            if (t.isTrivia() || t.isSymbol(QLatin1StringView(";"))) continue;
            started = true;
            current.line = t.line;
            block = t.isWord(QLatin1StringView("DECLARE")) || opensBlock(tokens, i);
        }
        if (block) {
            // In "BEGIN x; END;" the first ";" is met at depth 1 and kept; END brings the depth to
            // 0, so the second closes the block and stays in its text.
            if (t.isWord(QLatin1StringView("BEGIN")) || t.isWord(QLatin1StringView("CASE")))
                ++depth;
            if (t.isWord(QLatin1StringView("END"))) --depth;
            current.text += t.text;
            if (t.isSymbol(QLatin1StringView(";")) && depth <= 0) finish();
            continue;
        }
        if (t.isSymbol(QLatin1StringView(";"))) {
            finish();
            continue;
        }
        current.text += t.text;
    }
    // The last statement may lack its ";".
    if (!current.text.trimmed().isEmpty()) finish();
    for (ScriptStatement& s : statements) s.text = s.text.trimmed();
    return statements;
}

bool returnsRows(const QString& statement) {
    for (const Token& t : dialect::tokenize(statement)) {
        if (t.isTrivia()) continue;
        return t.isWord(QLatin1StringView("SELECT")) || t.isWord(QLatin1StringView("WITH")) ||
               t.isSymbol(QLatin1StringView("("));
    }
    return false;
}

}  // namespace db
