// Running a script of Oracle-dialect statements through the engine, shared by vorka-sql and
// vorka-admin sql, and the values given to vorka-sql with --bind.
#pragma once

#include <QString>
#include <QTextStream>
#include <QVariant>
#include <vector>

#include "db/db.h"

namespace vorkasql {

// "NAME=VALUE": "date:YYYY-MM-DD" is a date, a plain number a number, anything else text.
struct Binding {
    QString name;
    db::ParamType type = db::ParamType::String;
    QVariant value;
};
// Throws db::Error for text without "=", a malformed date or a number out of range.
Binding parseBinding(const QString& argument);
void applyBinding(const Binding& binding, db::Param& param);

// Runs the statements of `script` one at a time on `database`, each with the `bindings` its
// parameters name. Query results go to `out` as tab-separated values under a header line; a
// failing statement is reported on the standard error as "PROGRAM: line N: message", and ends
// the run when `stopOnError`. Returns the number of statements that failed.
int runScript(db::Database& database, const QString& script, const std::vector<Binding>& bindings,
              bool stopOnError, const char* program, QTextStream& out);

}  // namespace vorkasql
