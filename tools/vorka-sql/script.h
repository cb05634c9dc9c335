// The values given to vorka-sql with --bind.
#pragma once

#include <QString>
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

}  // namespace vorkasql
