#include <QRegularExpression>
#include <QSet>

#include "../src/value_text.h"
#include "date_format.h"
#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect::rewrite {

namespace {

QString normalisedDateLiteral(const QString& text, const QString& format) {
    DateReadError why;
    const QDateTime dt = parseOracleDate(text, format, &why);
    if (!dt.isValid()) throw Error(why.text(), why.code);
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

namespace {

// Words the dialect replaces, and what each server is given instead. A replacement that starts
// with ":" is a parameter the driver binds.
struct WordRewrite {
    QLatin1StringView word;  // its length known when compiled: every word is compared with each
    bool call;               // a function name, followed by "("; otherwise the word stands alone
    const char* sqlite;      // nullptr: the word stays
    const char* postgres;
};
const WordRewrite kWordRewrites[] = {
    // The session's login: logins are server roles named in capitals.
    {QLatin1StringView("USER"), false, "ora_user()", "CAST(current_user AS varchar)"},
    // The local time when the statement started, in whole seconds as Oracle's DATE. The
    // embedded server binds it as a parameter, so it is fixed however the rows are fetched.
    {QLatin1StringView("SYSDATE"), false, ":ORA$SYSDATE",
     "CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))"},
    {QLatin1StringView("CURRENT_DATE"), false, ":ORA$SYSDATE",
     "CAST(date_trunc('second', statement_timestamp()) AS timestamp(0))"},
    // COALESCE settles the type of its arguments as a CASE does; orafce's NVL wants both of
    // one type.
    {QLatin1StringView("NVL"), true, "ifnull", "COALESCE"},
    {QLatin1StringView("MINUS"), false, "EXCEPT", "EXCEPT"},
    // CAST(x AS NUMBER), NUMBER(p, s) and INTEGER as Oracle's numbers: PostgreSQL's integer
    // stops at 2^31. SQLite's CAST is rewritten whole (rewriteOracleForms).
    {QLatin1StringView("NUMBER"), false, "NUMBER", "numeric"},
    // PostgreSQL only (no SQLite text), last: the embedded server's search stops before them.
    {QLatin1StringView("NUMBER"), true, nullptr, "numeric"},
    {QLatin1StringView("INTEGER"), false, nullptr, "numeric(38,0)"},
    {QLatin1StringView("INT"), false, nullptr, "numeric(38,0)"},
    {QLatin1StringView("SMALLINT"), false, nullptr, "numeric(38,0)"},
    // Oracle's DATE keeps the time of day; PostgreSQL's date drops it.
    {QLatin1StringView("DATE"), false, nullptr, "timestamp(0)"},
};

// One run of the pass over a statement: `out` receives the rewritten tokens.
class TokenRewrite {
public:
    TokenRewrite(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts,
                 Target target, const QStringList& sessionTables)
        : t_(t),
          parameterless_(parameterless),
          facts_(facts),
          pg_(target == Target::Postgres),
          sessionTables_(sessionTables),
          seen_(facts.parameters.cbegin(), facts.parameters.cend()) {
        out_.reserve(t.size() + 16);
    }

    Tokens run() {
        for (int i = 0; i < static_cast<int>(t_.size()); ++i) {
            const Token& tok = t_[i];
            if (tok.kind == TokenKind::Parameter)
                parameter(tok);
            else if (tok.kind == TokenKind::Quoted)
                quotedName(tok);
            else if (tok.kind == TokenKind::String && tok.text == QLatin1String("''"))
                out_.push_back(word(QStringLiteral("NULL")));  // Oracle's empty string is NULL
            else if (tok.isSymbol(QLatin1StringView("/")))
                division(i);
            else if (tok.kind != TokenKind::Word ||
                     sigIs(t_, prevSig(t_, i), QLatin1StringView(".")))
                out_.push_back(tok);
            else if (!dateLiteral(i) && !deleteWithoutFrom(i) && !dottedName(i) && !wordRewrite(i))
                out_.push_back(tok);
            while (!closeAfter_.empty() && closeAfter_.back() == i) {
                out_.push_back(symbol(QStringLiteral(")")));
                closeAfter_.pop_back();
            }
        }
        return std::move(out_);
    }

private:
    // One number per name, in order of first appearance; SQLite keeps the name in capitals.
    void parameter(const Token& tok) {
        const QString name = parameterName(tok).toUpper();
        if (!seen_.contains(name)) {
            seen_.insert(name);
            facts_.parameters.push_back(name);
        }
        const QString text =
            pg_ ? QLatin1Char('$') + QString::number(facts_.parameters.indexOf(name) + 1)
                : QLatin1Char(':') + name;
        out_.push_back({TokenKind::Parameter, text, tok.line});
    }

    // PostgreSQL folds unquoted names to lower case: a quoted name in capitals follows.
    void quotedName(const Token& tok) {
        out_.push_back(pg_ && isUpperPlainName(unquote(tok)) ? quoted(unquote(tok).toLower())
                                                             : tok);
    }

    // "6 // 2" has no left operand for its second "/"; the division itself is rewritten with
    // the other arithmetic operators.
    void division(int i) {
        const int before = prevSig(t_, i);
        if (before >= 0 && t_[before].kind == TokenKind::Symbol &&
            !t_[before].isSymbol(QLatin1StringView(")")))
            throw Error(QStringLiteral("ORA-00936: missing expression"), 936);
        out_.push_back(t_[i]);
    }

    // PostgreSQL: a date literal is a typed timestamp literal.
    void pushDate(const QString& text) {
        if (pg_) {
            out_.push_back(word(QStringLiteral("TIMESTAMP")));
            out_.push_back(space());
        }
        out_.push_back(stringLiteral(text));
    }

    // DATE 'YYYY-MM-DD', and TO_DATE of literals, checked and written in the stored form.
    bool dateLiteral(int& i) {
        const int next = nextSig(t_, i);
        if (t_[i].isWord(QLatin1StringView("DATE")) && next >= 0 &&
            t_[next].kind == TokenKind::String) {
            pushDate(normalisedDateLiteral(unquote(t_[next]), QStringLiteral("YYYY-MM-DD")));
            i = next;
            return true;
        }
        if (!t_[i].isWord(QLatin1StringView("TO_DATE")) || !sigIs(t_, next, QLatin1StringView("(")))
            return false;
        const int a = nextSig(t_, next);
        const int comma = a >= 0 ? nextSig(t_, a) : -1;
        const int b = sigIs(t_, comma, QLatin1StringView(",")) ? nextSig(t_, comma) : -1;
        const int close = b >= 0 ? nextSig(t_, b) : comma;
        const bool literalArgs = a >= 0 && t_[a].kind == TokenKind::String &&
                                 (b < 0 || t_[b].kind == TokenKind::String) &&
                                 sigIs(t_, close, QLatin1StringView(")"));
        if (literalArgs && t_[a].text == QLatin1String("''")) {
            out_.push_back(word(QStringLiteral("NULL")));  // TO_DATE of NULL
            i = close;
        } else if (literalArgs) {
            pushDate(normalisedDateLiteral(unquote(t_[a]), b >= 0 ? unquote(t_[b]) : QString()));
            i = close;
        } else {
            // PostgreSQL: orafce's TO_DATE reads Oracle's formats and gives a timestamp.
            out_.push_back(pg_ ? t_[i] : word(QLatin1String(functions::kToDate)));
        }
        return true;
    }

    bool deleteWithoutFrom(int i) {
        const int next = nextSig(t_, i);
        if (!t_[i].isWord(QLatin1StringView("DELETE")) || next < 0 ||
            t_[next].isWord(QLatin1StringView("FROM")) || t_[next].kind == TokenKind::Symbol)
            return false;
        out_.push_back(t_[i]);
        out_.push_back(space());
        out_.push_back(word(QStringLiteral("FROM")));
        return true;
    }

    // A dotted chain a.b[.c]: package functions, called or not, and PostgreSQL's session
    // tables. False for a single word.
    bool dottedName(int& i) {
        int end = i;  // index of the chain's last part
        QString dotted = t_[i].text;
        for (;;) {
            const int dot = nextSig(t_, end);
            const int part = dot >= 0 ? nextSig(t_, dot) : -1;
            if (!sigIs(t_, dot, QLatin1StringView(".")) || part < 0 ||
                t_[part].kind != TokenKind::Word)
                break;
            dotted += QLatin1Char('.') + t_[part].text;
            end = part;
        }
        if (end == i) return false;
        const bool call = sigIs(t_, nextSig(t_, end), QLatin1StringView("("));
        const int prev = prevSig(t_, i);
        const bool known = isKnownFunction(dotted, parameterless_);
        if (pg_)
            postgresDottedName(i, end, dotted, call, known, prev);
        else
            sqliteDottedName(i, end, dotted, call, known, prev);
        i = end;
        return true;
    }

    // PostgreSQL has no three-part names: packages are name prefixes. A session table is the
    // connection's temporary table.
    void postgresDottedName(int i, int end, const QString& dotted, bool call, bool known,
                            int prev) {
        const QString upper = dotted.toUpper();
        // SCHEMA.TABLE or SCHEMA.TABLE.COLUMN of a session table.
        const QString table = upper.section(QLatin1Char('.'), 0, 1);
        const bool insertInto = prev >= 0 && t_[prev].isWord(QLatin1StringView("INTO"));
        if ((!call || insertInto) && sessionTables_.contains(table)) {
            const QString column = upper.section(QLatin1Char('.'), 2);
            out_.push_back(word(QStringLiteral("pg_temp.") +
                                table.section(QLatin1Char('.'), 1).toLower() +
                                (column.isEmpty() ? QString() : QLatin1Char('.') + column)));
        } else if (call || known) {
            const bool packageFunction = dotted.count(QLatin1Char('.')) >= 2 &&
                                         !(prev >= 0 && t_[prev].isWord(QLatin1StringView("CALL")));
            if (packageFunction) openRowSource();
            out_.push_back(word(postgresRoutineName(dotted)));
            if (!call) out_.push_back(word(QStringLiteral("()")));
            if (packageFunction && call)
                closeAfter_.push_back(matchingParen(t_, nextSig(t_, end)));
            else if (packageFunction)
                out_.push_back(symbol(QStringLiteral(")")));
        } else {
            for (int k = i; k <= end; ++k) out_.push_back(t_[k]);
        }
    }

    // A package function in an expression is read from its row source, (SELECT * FROM f(...)):
    // PostgreSQL inlines a set-returning SQL function there, so a per-row call costs a lookup
    // rather than an executor of its own. A function of one row reads as a scalar call would.
    void openRowSource() {
        for (const Token& tok :
             {symbol(QStringLiteral("(")), word(QStringLiteral("SELECT")), space(),
              symbol(QStringLiteral("*")), space(), word(QStringLiteral("FROM")), space()})
            out_.push_back(tok);
    }

    // SQLite: a package function is one quoted name the server registers.
    void sqliteDottedName(int i, int end, const QString& dotted, bool call, bool known, int prev) {
        const int parts = static_cast<int>(dotted.count(QLatin1Char('.'))) + 1;
        const bool definition =
            prev >= 0 && isWordIn(t_[prev], {"INTO", "TABLE", "ON", "REFERENCES", "EXISTS", "VIEW",
                                             "INDEX", "TRIGGER"});
        if ((call && (parts >= 3 || !definition)) || (!call && known)) {
            out_.push_back(quoted(dotted.toUpper()));
            if (!call) {
                out_.push_back(symbol(QStringLiteral("(")));
                out_.push_back(symbol(QStringLiteral(")")));
            }
            return;
        }
        for (int k = i; k <= end; ++k) out_.push_back(t_[k]);
    }

    bool wordRewrite(int i) {
        const int next = nextSig(t_, i);
        const bool call = sigIs(t_, next, QLatin1StringView("("));
        if (!call && sigIs(t_, next, QLatin1StringView("."))) return false;
        for (const WordRewrite& w : kWordRewrites) {
            if (!pg_ && !w.sqlite) break;
            if (w.call != call || !t_[i].isWord(w.word)) continue;
            const QLatin1String text(pg_ ? w.postgres : w.sqlite);
            out_.push_back(text.startsWith(QLatin1Char(':'))
                               ? Token{TokenKind::Parameter, QString(text), t_[i].line}
                               : word(text));
            return true;
        }
        return false;
    }

    const Tokens& t_;
    const QStringList& parameterless_;
    RewriteFacts& facts_;
    const bool pg_;
    const QStringList& sessionTables_;
    QSet<QString> seen_;
    Tokens out_;
    // Indexes of the ")" behind which a row source's subquery closes, innermost last.
    std::vector<int> closeAfter_;
};

}  // namespace

Tokens rewriteTokens(const Tokens& t, const QStringList& parameterless, RewriteFacts& facts,
                     Target target, const QStringList& sessionTables) {
    return TokenRewrite(t, parameterless, facts, target, sessionTables).run();
}

// Oracle compares a text literal with a number literal as numbers ("10 > '9'"), and a
// column with a numeric string literal as numbers when the column holds
// numbers. SQLite does so only for columns with numeric affinity, not for columns of a
// compound select or of an expression: "Código" >= '72' becomes
// "Código" >= CASE WHEN typeof("Código") IN ('integer','real') THEN 72 ELSE '72' END.
// A text that is no number compared with numbers fails as in Oracle (ORA-01722); that check
// is made for quoted column names only, the form the search dialogs build, so the plain
// comparisons of the report's statements keep their indexes.
void compareNumericLiteralsAsOracle(Tokens& t) {
    Tokens out;
    out.reserve(t.size());
    int copied = 0;  // tokens of `t` before this index are in `out`
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (t[i].kind != TokenKind::String) continue;
        const QString literal = unquote(t[i]);
        const bool numeric = isNumericText(literal);
        const int op = prevSig(t, i);
        // A text literal compared with a number literal, on either side, is a number.
        const int after = nextSig(t, i);
        const auto isNumber = [&](int k) { return k >= 0 && t[k].kind == TokenKind::Number; };
        const bool numberBefore = isComparison(t, op) && isNumber(prevSig(t, op));
        const bool numberAfter = isComparison(t, after) && isNumber(nextSig(t, after));
        if (numberBefore || numberAfter) {
            out.insert(out.end(), t.begin() + copied, t.begin() + i);
            copied = i + 1;
            out.push_back(
                numeric ? Token{TokenKind::Number, literal.trimmed()}
                        : word(QLatin1String(functions::kInvalidNumber) + QStringLiteral("()")));
            continue;
        }
        if (!isComparison(t, op)) continue;
        // The left operand: a column, possibly qualified, standing alone.
        int first = prevSig(t, op);
        if (first < copied || !(t[first].kind == TokenKind::Quoted ||
                                (t[first].kind == TokenKind::Word && !isReserved(t[first]))))
            continue;
        while (sigIs(t, prevSig(t, first), QLatin1StringView(".")) &&
               prevSig(t, prevSig(t, first)) >= copied)
            first = prevSig(t, prevSig(t, first));
        const int before = prevSig(t, first);
        // Not after a ",": Oracle has no conditions in a list, and "SET a = 1, b = '2'" assigns.
        const bool alone =
            before < 0 || sigIs(t, before, QLatin1StringView("(")) ||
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
