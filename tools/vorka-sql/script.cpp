#include "script.h"

#include <QRegularExpression>
#include <cmath>

#include "tokenizer.h"

namespace vorkasql {

using db::sqlite::Token;
using db::sqlite::TokenKind;

namespace {
// A "/" with nothing but blanks beside it on its line.
bool isSlashLine(const std::vector<Token>& tokens, size_t i) {
    if (!tokens[i].isSymbol(QLatin1StringView("/"))) return false;
    auto blankUpToNewline = [](const QString& text, bool before) {
        const qsizetype nl =
            before ? text.lastIndexOf(QLatin1Char('\n')) : text.indexOf(QLatin1Char('\n'));
        return nl >= 0;
    };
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

std::vector<ScriptStatement> splitScript(const QString& script) {
    const std::vector<Token> tokens = db::sqlite::tokenize(script);
    std::vector<ScriptStatement> statements;
    ScriptStatement current;
    bool started = false, block = false;
    int depth = 0;  // BEGIN/CASE ... END nesting inside a block
    auto finish = [&] {
        if (started) statements.push_back(current);
        current = ScriptStatement();
        started = block = false;
        depth = 0;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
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
    if (!current.text.trimmed().isEmpty()) finish();
    for (ScriptStatement& s : statements) s.text = s.text.trimmed();
    return statements;
}

bool returnsRows(const QString& statement) {
    for (const Token& t : db::sqlite::tokenize(statement)) {
        if (t.isTrivia()) continue;
        return t.isWord(QLatin1StringView("SELECT")) || t.isWord(QLatin1StringView("WITH")) ||
               t.isSymbol(QLatin1StringView("("));
    }
    return false;
}

Binding parseBinding(const QString& argument) {
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw db::Error(QStringLiteral("--bind expects NAME=VALUE, got \"%1\"").arg(argument));
    Binding b;
    b.name = argument.left(eq).trimmed();
    if (b.name.startsWith(QLatin1Char(':'))) b.name.remove(0, 1);
    const QString value = argument.mid(eq + 1);
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (value.startsWith(QLatin1String("date:"))) {
        const QString text = value.mid(5).trimmed();
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            throw db::Error(
                QStringLiteral("--bind %1: \"%2\" is not a date (YYYY-MM-DD)").arg(b.name, text));
        b.type = db::ParamType::DateTime;
        b.value = dt;
    } else if (number.match(value).hasMatch()) {
        const QString trimmed = value.trimmed();
        bool ok = false;
        if (trimmed.contains(QLatin1Char('.'))) {
            b.type = db::ParamType::Float;
            const double d = trimmed.toDouble(&ok);
            ok = ok && std::isfinite(d);
            b.value = d;
        } else {
            // Every digit of a 64-bit integer is kept; beyond that the value is refused
            // rather than bound as something else.
            b.type = db::ParamType::Integer;
            b.value = trimmed.toLongLong(&ok);
        }
        if (!ok)
            throw db::Error(QStringLiteral("--bind %1: %2 is out of range (integers from "
                                           "-9223372036854775808 to 9223372036854775807)")
                                .arg(b.name, trimmed));
    } else {
        b.type = db::ParamType::String;
        b.value = value;
    }
    return b;
}

void applyBinding(const Binding& binding, db::Param& param) {
    switch (binding.type) {
        case db::ParamType::DateTime:
            param.setAsDateTime(binding.value.toDateTime());
            break;
        case db::ParamType::Float:
            param.setAsFloat(binding.value.toDouble());
            break;
        case db::ParamType::Integer:
            param.setAsInteger(binding.value.toLongLong());
            break;
        default:
            param.setAsString(binding.value.toString());
    }
}

}  // namespace vorkasql
