// Splitting a script of Oracle-dialect statements, and the values given with --bind.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "db/db.h"

namespace vorkasql {

struct ScriptStatement {
    QString text;
    int line = 1;  // line of the statement's first word
};

// Statements end with ";" or with a line holding only "/". An anonymous block
// (BEGIN ... END;) keeps its inner ";" and ends after its END;.
std::vector<ScriptStatement> splitScript(const QString& script);

// True when the statement returns rows (SELECT, WITH, or a parenthesised query).
bool returnsRows(const QString& statement);

// "NAME=VALUE": "date:YYYY-MM-DD" is a date, a plain number a number, anything else text.
struct Binding {
    QString name;
    db::ParamType type = db::ParamType::String;
    QVariant value;
};
// Throws db::Error for text without "=", a malformed date or a number out of range.
Binding parseBinding(const QString& argument);
void applyBinding(const Binding& binding, db::Param& param);

}  // namespace vorkasql
