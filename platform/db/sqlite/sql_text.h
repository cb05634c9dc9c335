// Names and values written into SQL text that the engine itself builds (never a user's input
// beyond what these quote).
#pragma once

#include <QString>

namespace db::sqlite {

// "name", inner quotes doubled.
inline QString quotedIdentifier(const QString& name) {
    QString text = name;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// 'text', inner quotes doubled.
inline QString quotedLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

}  // namespace db::sqlite
