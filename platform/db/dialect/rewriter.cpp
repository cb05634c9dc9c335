/*
 * Turns Oracle-dialect text into SQLite or PostgreSQL text by cutting it into tokens, checking
 * them and handing one token vector through a fixed chain of passes, the last of which writes the
 * string. The checks come first because the passes rely on closed literals and bounded nesting.
 * The PostgreSQL path also takes SET ROLE, anonymous blocks and several statements in one text: it
 * cuts the latter two into steps and calls itself for each. What the passes learn is gathered in
 * the facts of the result, one set per step.
 */
#include "rewriter.h"

#include "db/db.h"
#include "rewrite_passes.h"

namespace db::dialect {

namespace {

using namespace rewrite;

// The parameter that carries a password written into SET ROLE.
constexpr const char* kPasswordParameter = "ORA$PASSWORD";

// Positions in `t` of the tokens that are not trivia. Grammar checks can then look at neighbours
// by `t[sig[k]]`, while the values remain indexes into `t` for slicing out text with its spacing.
std::vector<int> significantIndexes(const Tokens& t) {
    std::vector<int> sig;
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
        if (!t[i].isTrivia()) sig.push_back(i);
    return sig;
}

QString nameOf(const Token& t) {
    return t.kind == TokenKind::Quoted ? unquote(t) : t.text;
}

// SET ROLE <role> [IDENTIFIED BY <password>]: the server checks the password, which is bound,
// never part of the text. False when `t` is no SET ROLE.
bool rewriteSetRole(const Tokens& t, RewriteResult& result) {
    const std::vector<int> sig = significantIndexes(t);
    if (sig.size() < 2 || !t[sig[0]].isWord(QLatin1StringView("SET")) ||
        !t[sig[1]].isWord(QLatin1StringView("ROLE")))
        return false;
    // The sizes are tested before the tokens are read. Exactly three significant tokens is the
    // form without a password, exactly six the form with one; any other count is refused below.
    const bool roleOk = sig.size() >= 3 &&
                        (t[sig[2]].kind == TokenKind::Word || t[sig[2]].kind == TokenKind::Quoted);
    const bool identified =
        roleOk && sig.size() == 6 && t[sig[3]].isWord(QLatin1StringView("IDENTIFIED")) &&
        t[sig[4]].isWord(QLatin1StringView("BY")) &&
        (t[sig[5]].kind == TokenKind::Word || t[sig[5]].kind == TokenKind::Quoted ||
         t[sig[5]].kind == TokenKind::Number || t[sig[5]].kind == TokenKind::Parameter);
    // The message names no part of the statement: it may hold a password.
    if (!(roleOk && (sig.size() == 3 || identified)))
        throw Error(QStringLiteral("ORA-00933: SET ROLE command not properly ended"), 933);
    // Stays the SQL keyword NULL when no password was given, so the procedure is called with two
    // arguments either way.
    QString password = QStringLiteral("NULL");
    if (identified) {
        const Token& given = t[sig[5]];
        // A parameter keeps its own name and the caller supplies its value; a written password
        // goes under the reserved name, with its value in `literalParameters`. So SET ROLE app
        // IDENTIFIED BY :pw becomes CALL vorka.set_role('APP', $1) with the parameter PW.
        const QString name = given.kind == TokenKind::Parameter ? parameterName(given).toUpper()
                                                                : QLatin1String(kPasswordParameter);
        if (given.kind != TokenKind::Parameter)
            result.facts.literalParameters.insert(name, nameOf(given));
        result.facts.parameters = {name};
        password = QStringLiteral("$1");
    }
    // An unquoted role name is in capitals, as Oracle folds it; a password keeps its case.
    const Token& role = t[sig[2]];
    const QString roleName = role.kind == TokenKind::Quoted ? unquote(role) : role.text.toUpper();
    // Both values go in through one arg() call, which substitutes in a single pass: a role name
    // that itself contains %2 is left as it is.
    result.sql =
        QStringLiteral("CALL vorka.set_role(%1, %2)").arg(stringLiteral(roleName).text, password);
    return true;
}

Error blockError() {
    return Error(QStringLiteral("PLS-00103: malformed anonymous block; expected BEGIN ... END;"),
                 103);
}

// "BEGIN" always opens a block: Oracle has no statement that starts a transaction, and on
// PostgreSQL one would leave the connection's autocommit behind.
bool isBlock(const Tokens& t, const std::vector<int>& sig) {
    return !sig.empty() && t[sig[0]].isWord(QLatin1StringView("BEGIN"));
}

// Declared ahead because it and rewriteBlock call each other: each step of a block is rewritten as
// a statement of its own.
RewriteResult rewritePostgres(QStringView oracleSql, const QStringList& parameterless,
                              const QStringList& sessionTables);

// The steps of a block, each a CALL of a procedure or a statement of its own. The numbering of
// parameters restarts with every step.
void rewriteBlock(const Tokens& t, const std::vector<int>& sig, const QStringList& parameterless,
                  const QStringList& sessionTables, RewriteResult& result) {
    int end = -1;
    // Looks back over trailing semicolons for the closing END, which must be the last word. Any
    // other last token, such as a label after END, leaves `end` at -1, and the block is refused.
    for (int k = static_cast<int>(sig.size()) - 1; k > 0; --k) {
        if (t[sig[k]].isSymbol(QLatin1StringView(";"))) continue;
        if (t[sig[k]].isWord(QLatin1StringView("END"))) end = sig[k];
        break;
    }
    if (end < 0) throw blockError();
    QStringList texts;
    int stepStart = sig[0] + 1, depth = 0;
    for (int i = sig[0] + 1; i <= end; ++i) {
        if (t[i].isSymbol(QLatin1StringView("("))) ++depth;
        if (t[i].isSymbol(QLatin1StringView(")"))) --depth;
        // A step ends at a semicolon outside parentheses or at the closing END. An END before that
        // one, as in CASE ... END, is an ordinary token of its step.
        if (i != end && !(depth == 0 && t[i].isSymbol(QLatin1StringView(";")))) continue;
        const Tokens step(t.begin() + stepStart, t.begin() + i);
        stepStart = i + 1;
        const std::vector<int> s = significantIndexes(step);
        // Must come before the test for the closing END: in a well-formed block nothing
        // significant stands between the last semicolon and END, and that empty rest is no error.
        if (s.empty()) continue;
        if (i == end) throw blockError();  // a step without its ";"
        // Neither needs a statement of its own, and the steps run all or nothing, so a COMMIT
        // between them must not be sent.
        if (s.size() == 1 && isWordIn(step[s[0]], {"NULL", "COMMIT"})) continue;
        // name[.name...] [ ( arguments ) ] is a procedure call.
        size_t k = 0;
        // `k` moves to the last part of the dotted name. For PKG.RUN(1) it goes from 0 to 2, and
        // the parenthesis after it has to close at the step's last token. UPDATE t SET ... fails
        // both forms, as a word follows the name, and stays a statement.
        bool call = step[s[0]].kind == TokenKind::Word && !isReserved(step[s[0]]);
        while (call && k + 2 < s.size() && step[s[k + 1]].isSymbol(QLatin1StringView(".")) &&
               step[s[k + 2]].kind == TokenKind::Word)
            k += 2;
        const bool withArguments = call && k + 1 < s.size() &&
                                   step[s[k + 1]].isSymbol(QLatin1StringView("(")) &&
                                   matchingParen(step, s[k + 1]) == s.back();
        call = call && (k + 1 == s.size() || withArguments);
        QString text;
        for (const Token& tok : step) text += tok.text;
        if (call) {
            text.clear();
            for (int n = s[0]; n <= s[k]; ++n) text += step[n].text;
            text = QStringLiteral("CALL ") + text;
            if (withArguments)
                for (int n = s[k + 1]; n < static_cast<int>(step.size()); ++n) text += step[n].text;
            else
                text += QStringLiteral("()");
        }
        // Going through the whole rewrite again gives the step its own $1 and its own facts. Only
        // the parameter names are merged into the outer result, each once: steps using A, B and
        // then B, C give A, B, C, though $1 of the second step is B.
        RewriteResult one = rewritePostgres(text, parameterless, sessionTables);
        for (const QString& p : one.facts.parameters)
            if (!result.facts.parameters.contains(p)) result.facts.parameters << p;
        texts << one.sql;
        result.steps.push_back(std::move(one));
    }
    if (result.steps.empty()) {
        // A block that does nothing ("BEGIN NULL; END;") still runs.
        RewriteResult nothing;
        nothing.sql = QStringLiteral("DO 'BEGIN NULL; END'");
        texts << nothing.sql;
        result.steps.push_back(std::move(nothing));
    }
    result.sql = texts.join(QStringLiteral(";\n"));
}

RewriteResult rewritePostgres(QStringView oracleSql, const QStringList& parameterless,
                              const QStringList& sessionTables) {
    RewriteResult result;
    Tokens tokens = tokenize(oracleSql);
    checkClosed(tokens);
    checkNesting(tokens);
    checkArgumentCounts(tokens);
    // Comes before splitting and before the passes, so that a written password is already out of
    // the text when they would run.
    if (rewriteSetRole(tokens, result)) return result;
    const std::vector<int> sig = significantIndexes(tokens);
    if (isBlock(tokens, sig)) {
        rewriteBlock(tokens, sig, parameterless, sessionTables, result);
        return result;
    }
    // Several statements in one text run as the steps of a block do.
    std::vector<QString> statements(1);
    int depth = 0;
    for (const Token& tok : tokens) {
        if (tok.isSymbol(QLatin1StringView("("))) ++depth;
        if (tok.isSymbol(QLatin1StringView(")"))) --depth;
        if (depth == 0 && tok.isSymbol(QLatin1StringView(";")))
            statements.emplace_back();
        else
            statements.back() += tok.text;
    }
    // Drops the blank rest after a trailing semicolon, so "SELECT 1 FROM dual;" counts as one
    // statement. The recursion below ends because a split piece has no semicolon left outside
    // parentheses.
    std::erase_if(statements, [](const QString& text) { return text.trimmed().isEmpty(); });
    if (statements.size() > 1) {
        QStringList texts;
        for (const QString& text : statements) {
            RewriteResult one = rewritePostgres(text, parameterless, sessionTables);
            for (const QString& p : one.facts.parameters)
                if (!result.facts.parameters.contains(p)) result.facts.parameters << p;
            texts << one.sql;
            result.steps.push_back(std::move(one));
        }
        result.sql = texts.join(QStringLiteral(";\n"));
        return result;
    }
    // Runs before the other passes because result columns are named after the text as the user
    // wrote it; once USER or NVL has been replaced, that spelling is gone.
    nameSelectLists(tokens, result.facts, parameterless);
    outerJoinsAsAnsi(tokens, Target::Postgres);
    tokens = rewriteTokens(tokens, parameterless, result.facts, Target::Postgres, sessionTables);
    rownumAsLimit(tokens);
    compareLiteralsBlankPadded(tokens);
    aliasFromSubqueries(tokens);
    postgresFormatModels(tokens);
    numericLiteralArguments(tokens);
    logBaseOutOfRange(tokens);
    emptyTextAsNull(tokens);
    listaggAsAggregate(tokens, Target::Postgres);
    numericAggregates(tokens);
    oracleSpreadOfOneValue(tokens);
    nullGreatestLeast(tokens);
    orderNullsOracleStyle(tokens);
    compareColumnsWithNumbersAsOracle(tokens, Target::Postgres);
    fenceCostlyDerivedTables(tokens, Target::Postgres);
    setOperatorsLeftToRight(tokens);
    // Has to be last: it returns text, and the passes above work on tokens.
    result.sql = rewriteExpressions(tokens, Target::Postgres);
    return result;
}

}  // namespace

// The SQLite path knows no steps: it leaves `steps` empty and does not use `sessionTables`. A new
// pass meant for both targets has to be added here and in rewritePostgres.
RewriteResult rewriteStatement(QStringView oracleSql, const QStringList& parameterlessFunctions,
                               Target target, const QStringList& sessionTables) {
    if (target == Target::Postgres)
        return rewritePostgres(oracleSql, parameterlessFunctions, sessionTables);
    RewriteResult result;
    Tokens tokens = tokenize(oracleSql);
    checkClosed(tokens);
    checkNesting(tokens);
    checkArgumentCounts(tokens);
    nameSelectLists(tokens, result.facts, parameterlessFunctions);
    outerJoinsAsAnsi(tokens, Target::Sqlite);
    tokens = rewriteTokens(tokens, parameterlessFunctions, result.facts);
    rownumAsLimit(tokens);
    compareLiteralsBlankPadded(tokens);
    // Turns FETCH FIRST into LIMIT. rownumAsLimit, which ran before, passes over a query level
    // that has a FETCH, so one level does not get a LIMIT from both.
    rewriteOracleForms(tokens);
    orderNullsOracleStyle(tokens);
    listaggAsAggregate(tokens, Target::Sqlite);
    compareNumericLiteralsAsOracle(tokens);
    compareColumnsWithNumbersAsOracle(tokens, Target::Sqlite);
    fenceCostlyDerivedTables(tokens, Target::Sqlite);
    checkSingleRowSubqueries(tokens);
    result.sql = rewriteExpressions(tokens);
    return result;
}

}  // namespace db::dialect
