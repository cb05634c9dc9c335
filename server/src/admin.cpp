#include "server/admin.h"

#include "schema.h"
#include "security.h"
#include "server/server_files.h"
#include "sqlite_util.h"

namespace server {

void provisionServer(const QString& directory, const Credentials& credentials, int iterations) {
    ServerFiles files(directory, /*createDirectory=*/true);
    sqlite3* db = files.handle();
    createSchema(db);
    execute(db, "BEGIN");
    try {
        setLoginPassword(db, credentials.user, credentials.password, iterations);
        setRolePassword(db, QString::fromLatin1(kApplicationRole), credentials.rolePassword,
                        iterations);
        execute(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createSchema(sqlite3* db) {
    createSchemaObjects(db);
}

void setLoginPassword(sqlite3* db, const QString& login, const QString& password, int iterations) {
    storeLoginPassword(db, login, password, iterations);
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password, int iterations) {
    storeRolePassword(db, role, password, iterations);
}

}  // namespace server
