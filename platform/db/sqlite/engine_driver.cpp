// The engine's entries into its drivers (db/driver.h); the embedded driver is the only one.
#include "db/driver.h"
#include "sqlite_driver.h"
#include "tokenizer.h"

namespace db::driver {

std::unique_ptr<Connection> openConnection(const ParamList& params) {
    const QString driverName = params.value(QStringLiteral("DRIVER"));
    if (!driverName.isEmpty() && !sqlite::isEmbeddedDriverName(driverName))
        throw Error(QStringLiteral("Unknown database driver \"%1\"").arg(driverName));
    return sqlite::openConnection(params);
}

QStringList parameterNames(const QString& sql) {
    QStringList names;
    for (const sqlite::Token& token : sqlite::tokenize(sql))
        if (token.kind == sqlite::TokenKind::Parameter) names << sqlite::parameterName(token);
    return names;
}

}  // namespace db::driver
