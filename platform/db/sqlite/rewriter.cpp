/*
 * Turns one Oracle statement into SQL for SQLite through token passes in a fixed order, with both
 * checks ahead of any rewriting, and returns the facts gathered beside the text.
 */
#include "rewriter.h"

#include "rewrite_passes.h"

namespace db::sqlite {

RewriteResult rewriteStatement(QStringView oracleSql, const QStringList& parameterlessFunctions) {
    using namespace rewrite;
    RewriteResult result;
    Tokens tokens = tokenize(oracleSql);
    checkClosed(tokens);
    checkNesting(tokens);
    nameSelectLists(tokens, result.facts, parameterlessFunctions);
    tokens = rewriteTokens(tokens, parameterlessFunctions, result.facts);
    orderNullsOracleStyle(tokens);
    compareNumericLiteralsAsOracle(tokens);
    result.sql = rewriteExpressions(tokens);
    return result;
}

}  // namespace db::sqlite
