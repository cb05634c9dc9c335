// The engine's entries into its drivers (db/driver.h): a PostgreSQL connection URI as the server
// name selects the PostgreSQL driver, anything else is an embedded server directory.
#include "db/driver.h"
#include "pg_driver.h"
#include "sqlite_driver.h"
#include "tokenizer.h"

namespace db::driver {

std::unique_ptr<Connection> openConnection(const ParamList& params) {
    const QString driverName = params.value(QStringLiteral("DRIVER"));
    if (!driverName.isEmpty() && !sqlite::isEmbeddedDriverName(driverName))
        throw Error(QStringLiteral("Unknown database driver \"%1\"").arg(driverName));
    if (postgres::isServerUri(params.value(QStringLiteral("SERVER NAME"))))
        return postgres::openConnection(params);
    return sqlite::openConnection(params);
}

std::unique_ptr<Connection> openAdministratorConnection(const QString& server) {
    if (postgres::isServerUri(server))
        return postgres::openConnection(ParamList({QStringLiteral("SERVER NAME=") + server}));
    return sqlite::openAdministratorConnection(server);
}

QStringList parameterNames(const QString& sql) {
    QStringList names;
    for (const dialect::Token& token : dialect::tokenize(sql))
        if (token.kind == dialect::TokenKind::Parameter) names << dialect::parameterName(token);
    return names;
}

}  // namespace db::driver
