// Splitting a script of Oracle-dialect statements into the statements the engine runs one at
// a time, read with the dialect's own tokenizer (comments and quotes respected).
#pragma once

#include <QString>
#include <vector>

namespace db {

struct ScriptStatement {
    QString text;  // without the ending ";" or "/" line, blanks around it removed
    int line = 1;  // line of the statement's first word
};

// Statements end with ";" or with a line holding only "/". An anonymous block
// (BEGIN ... END; or DECLARE ... END;) keeps its inner ";" and ends after its END;.
std::vector<ScriptStatement> splitStatements(const QString& script);

// True when the statement returns rows (SELECT, WITH, or a parenthesised query).
bool returnsRows(const QString& statement);

}  // namespace db
