#include <QRegularExpression>
#include <QSet>

#include "../src/value_text.h"
#include "date_format.h"
#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

QString normalisedDateLiteral(const QString& text, const QString& format) {
    const QDateTime dt = parseOracleDate(text, format);
    if (!dt.isValid())
        throw Error(QStringLiteral("ORA-01861: literal does not match format string"), 1861);
    return dateTimeText(dt);
}

bool isNumericText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(text).hasMatch();
}

// A quoted name in capitals names what an unquoted name does; PostgreSQL folds those to
// lower case. Names with other characters (a column heading "TRIM(USER)") stay as written.
bool isUpperPlainName(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_'))) return false;
    for (QChar c : name)
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            return false;
    return true;
}

// A package function SCHEMA.PACKAGE.FUNCTION is the server's schema.package__function.
QString postgresRoutineName(const QString& dotted) {
    QStringList parts = dotted.toLower().split(QLatin1Char('.'));
    if (parts.size() >= 3) {
        const QString function = parts.takeLast();
        parts.last() += QStringLiteral("__") + function;
    }
    return parts.join(QLatin1Char('.'));
}

}  // namespace

Tokens rewriteTokens(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts,
                     Target target, const QStringList& sessionTables) {
    const bool pg = target == Target::Postgres;
    Tokens out;
    out.reserve(t.size() + 16);
    const int n = static_cast<int>(t.size());
    QSet<QString> seen(facts.parameters.cbegin(), facts.parameters.cend());
    auto addParameter = [&](const QString& name) {
        if (!seen.contains(name)) {
            seen.insert(name);
            facts.parameters.push_back(name);
        }
    };
    for (int i = 0; i < n; ++i) {
        const Token& tok = t[i];
        if (tok.kind == TokenKind::Parameter) {
            const QString name = parameterName(tok).toUpper();
            addParameter(name);
            if (pg) {
                // One number per name, in order of first appearance.
                const qsizetype index = facts.parameters.indexOf(name) + 1;
                out.push_back(
                    {TokenKind::Parameter, QLatin1Char('$') + QString::number(index), tok.line});
            } else {
                out.push_back({TokenKind::Parameter, QLatin1Char(':') + name, tok.line});
            }
            continue;
        }
        if (pg && tok.kind == TokenKind::Quoted && isUpperPlainName(unquote(tok))) {
            out.push_back(quoted(unquote(tok).toLower()));
            continue;
        }
        if (tok.kind == TokenKind::String && tok.text == QLatin1String("''")) {
            out.push_back(word(QStringLiteral("NULL")));  // Oracle's empty string is NULL
            continue;
        }
        if (tok.isSymbol(QLatin1StringView("/"))) {
            // "6 // 2" has no left operand for its second "/"; the division itself is
            // rewritten with the other arithmetic operators.
            const int before = prevSig(t, i);
            if (before >= 0 && t[before].kind == TokenKind::Symbol &&
                !t[before].isSymbol(QLatin1StringView(")")))
                throw Error(QStringLiteral("ORA-00936: missing expression"), 936);
            out.push_back(tok);
            continue;
        }
        if (tok.kind != TokenKind::Word) {
            out.push_back(tok);
            continue;
        }
        const int next = nextSig(t, i);
        const int prev = prevSig(t, i);
        const bool afterDot = sigIs(t, prev, QLatin1StringView("."));
        if (afterDot) {
            out.push_back(tok);
            continue;
        }
        // PostgreSQL: a date literal is a typed timestamp literal.
        auto dateLiteral = [&](const QString& text) {
            if (pg) {
                out.push_back(word(QStringLiteral("TIMESTAMP")));
                out.push_back(space());
            }
            out.push_back(stringLiteral(text));
        };
        if (tok.isWord(QLatin1StringView("DATE")) && next >= 0 &&
            t[next].kind == TokenKind::String) {
            dateLiteral(normalisedDateLiteral(unquote(t[next]), QStringLiteral("YYYY-MM-DD")));
            i = next;
            continue;
        }
        if (tok.isWord(QLatin1StringView("TO_DATE")) && sigIs(t, next, QLatin1StringView("("))) {
            const int a = nextSig(t, next);
            const int comma = a >= 0 ? nextSig(t, a) : -1;
            const int b = sigIs(t, comma, QLatin1StringView(",")) ? nextSig(t, comma) : -1;
            const int close = b >= 0 ? nextSig(t, b) : comma;
            const bool literalArgs = a >= 0 && t[a].kind == TokenKind::String &&
                                     (b < 0 || t[b].kind == TokenKind::String) &&
                                     sigIs(t, close, QLatin1StringView(")"));
            if (literalArgs) {
                dateLiteral(
                    normalisedDateLiteral(unquote(t[a]), b >= 0 ? unquote(t[b]) : QString()));
                i = close;
            } else {
                // PostgreSQL: orafce's TO_DATE reads Oracle's formats and gives a timestamp.
                out.push_back(pg ? tok : word(QLatin1String(functions::kToDate)));
            }
            continue;
        }
        if (tok.isWord(QLatin1StringView("DELETE")) && next >= 0 &&
            !t[next].isWord(QLatin1StringView("FROM")) && t[next].kind != TokenKind::Symbol) {
            out.push_back(tok);
            out.push_back(space());
            out.push_back(word(QStringLiteral("FROM")));
            continue;
        }
        // Dotted chain: a.b.c
        int end = i;  // index of the chain's last part
        QString dotted = tok.text;
        for (;;) {
            const int dot = nextSig(t, end);
            const int part = dot >= 0 ? nextSig(t, dot) : -1;
            if (!sigIs(t, dot, QLatin1StringView(".")) || part < 0 ||
                t[part].kind != TokenKind::Word)
                break;
            dotted += QLatin1Char('.') + t[part].text;
            end = part;
        }
        const int afterChain = nextSig(t, end);
        const bool call = sigIs(t, afterChain, QLatin1StringView("("));
        if (end != i && pg) {
            // PostgreSQL has no three-part names: packages are name prefixes. A session table
            // is the connection's temporary table.
            const QString upper = dotted.toUpper();
            const bool known = isKnownFunction(dotted, parameterless);
            // SCHEMA.TABLE or SCHEMA.TABLE.COLUMN of a session table.
            const QString table = upper.section(QLatin1Char('.'), 0, 1);
            const bool insertInto = prev >= 0 && t[prev].isWord(QLatin1StringView("INTO"));
            if ((!call || insertInto) && sessionTables.contains(table)) {
                const QString column = upper.section(QLatin1Char('.'), 2);
                out.push_back(word(QStringLiteral("pg_temp.") +
                                   table.section(QLatin1Char('.'), 1).toLower() +
                                   (column.isEmpty() ? QString() : QLatin1Char('.') + column)));
            } else if (call || known) {
                out.push_back(word(postgresRoutineName(dotted)));
                if (!call) out.push_back(word(QStringLiteral("()")));
            } else {
                for (int k = i; k <= end; ++k) out.push_back(t[k]);
            }
            i = end;
            continue;
        }
        if (end != i) {
            const int parts = static_cast<int>(dotted.count(QLatin1Char('.'))) + 1;
            const bool definition =
                prev >= 0 && isWordIn(t[prev], {"INTO", "TABLE", "ON", "REFERENCES", "EXISTS",
                                                "VIEW", "INDEX", "TRIGGER"});
            const bool known = isKnownFunction(dotted, parameterless);
            if ((call && (parts >= 3 || !definition)) || (!call && known)) {
                out.push_back(quoted(dotted.toUpper()));
                if (!call) {
                    out.push_back(symbol(QStringLiteral("(")));
                    out.push_back(symbol(QStringLiteral(")")));
                }
                i = end;
                continue;
            }
            for (int k = i; k <= end; ++k) out.push_back(t[k]);
            i = end;
            continue;
        }
        const bool followedByDot = sigIs(t, next, QLatin1StringView("."));
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("USER"))) {
            // Logins are server roles named in capitals.
            out.push_back(word(pg ? QStringLiteral("CAST(current_user AS varchar)")
                                  : QLatin1String(functions::kUser) + QStringLiteral("()")));
            continue;
        }
        if (!call && !followedByDot && tok.isWord(QLatin1StringView("SYSDATE"))) {
            if (pg) {
                // The local time when the statement started, in whole seconds as Oracle's DATE.
                out.push_back(word(QStringLiteral(
                    "CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))")));
            } else {
                out.push_back({TokenKind::Parameter,
                               QLatin1Char(':') + QLatin1String(functions::kSysdateParameter)});
            }
            continue;
        }
        if (call && tok.isWord(QLatin1StringView("NVL"))) {
            // COALESCE settles the type of its arguments as a CASE does; orafce's NVL wants
            // both of one type.
            out.push_back(word(pg ? QStringLiteral("COALESCE") : QStringLiteral("ifnull")));
            continue;
        }
        if (pg && tok.isWord(QLatin1StringView("MINUS"))) {
            out.push_back(word(QStringLiteral("EXCEPT")));
            continue;
        }
        out.push_back(tok);
    }
    return out;
}

// Oracle compares a column with a numeric string literal as numbers when the column holds
// numbers. SQLite does so only for columns with numeric affinity, not for columns of a
// compound select or of an expression: "Código" >= '72' becomes
// "Código" >= CASE WHEN typeof("Código") IN ('integer','real') THEN 72 ELSE '72' END.
// A text that is no number compared with numbers fails as in Oracle (ORA-01722); that check
// is made for quoted column names only, the form the search dialogs build, so the plain
// comparisons of the report's statements keep their indexes.
void compareNumericLiteralsAsOracle(Tokens& t) {
    static const QStringList comparisons = {"=", "<>", "!=", "<", "<=", ">", ">="};
    Tokens out;
    out.reserve(t.size());
    int copied = 0;  // tokens of `t` before this index are in `out`
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::String) continue;
        const QString literal = unquote(t[i]);
        const bool numeric = isNumericText(literal);
        const int op = prevSig(t, i);
        if (op < 0 || t[op].kind != TokenKind::Symbol || !comparisons.contains(t[op].text))
            continue;
        // The left operand: a column, possibly qualified, standing alone.
        int first = prevSig(t, op);
        if (first < copied || !(t[first].kind == TokenKind::Quoted ||
                                (t[first].kind == TokenKind::Word && !isReserved(t[first]))))
            continue;
        while (sigIs(t, prevSig(t, first), QLatin1StringView(".")) &&
               prevSig(t, prevSig(t, first)) >= copied)
            first = prevSig(t, prevSig(t, first));
        const int before = prevSig(t, first);
        const bool alone =
            before < 0 || sigIs(t, before, QLatin1StringView("(")) ||
            sigIs(t, before, QLatin1StringView(",")) ||
            isWordIn(t[before], {"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"});
        if (!alone || (!numeric && t[prevSig(t, op)].kind != TokenKind::Quoted)) continue;
        out.insert(out.end(), t.begin() + copied, t.begin() + i);
        copied = i + 1;
        Tokens column;
        for (int k = first; k <= prevSig(t, op); ++k)
            if (!t[k].isTrivia()) column.push_back(t[k]);
        for (const Token& tok :
             {word(QStringLiteral("CASE")), space(), word(QStringLiteral("WHEN")), space(),
              word(QStringLiteral("typeof")), symbol(QStringLiteral("("))})
            out.push_back(tok);
        out.insert(out.end(), column.begin(), column.end());
        for (const Token& tok :
             {symbol(QStringLiteral(")")), space(), word(QStringLiteral("IN")), space(),
              symbol(QStringLiteral("(")), stringLiteral(QStringLiteral("integer")),
              symbol(QStringLiteral(",")), stringLiteral(QStringLiteral("real")),
              symbol(QStringLiteral(")")), space(), word(QStringLiteral("THEN")), space(),
              numeric ? Token{TokenKind::Number, literal.trimmed()}
                      : word(QLatin1String(functions::kInvalidNumber) + QStringLiteral("()")),
              space(), word(QStringLiteral("ELSE")), space(), t[i], space(),
              word(QStringLiteral("END"))})
            out.push_back(tok);
    }
    if (copied == 0) return;
    out.insert(out.end(), t.begin() + copied, t.end());
    t = std::move(out);
}

}  // namespace db::dialect::rewrite
