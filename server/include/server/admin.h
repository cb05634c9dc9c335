// Server administration: creating a server directory with its schemas, logins and role
// passwords, checking its files, and the server's settings (clock offset). Only Argon2id
// hashes of passwords are stored; passwords are never logged.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

#include "server/export.h"

namespace server {

// The role the plug-in enables on the connections it opens itself.
inline constexpr const char* kApplicationRole = "VORKA_USER";

// Argon2id work per hash: libsodium's opslimit and memlimit (bytes).
struct HashCost {
    unsigned long long opsLimit = 0;
    std::size_t memLimit = 0;

    // libsodium's interactive parameters: every hash a server stores unless a caller says
    // otherwise, and the work an unknown login costs.
    VORKA_SERVER_API static HashCost standard();
    // libsodium's lowest parameters: for servers that tests create and throw away.
    VORKA_SERVER_API static HashCost lowest();
};

struct Credentials {
    QString user;
    QString password;
    QString rolePassword;  // password of VORKA_USER
};

// Creates the directory and every schema object when missing, then stores the login and the
// role password of `credentials` (replacing earlier ones of the same names).
VORKA_SERVER_API void provisionServer(const QString& directory, const Credentials& credentials,
                                      const HashCost& cost = HashCost::standard());

// Creates a new server at `directory`, which must not exist or be empty: the server is built
// in a hidden directory beside it, `fill` (when given) runs on the complete server there, and
// the whole is renamed into place at the end. An interruption leaves `directory` as it was.
// Throws db::Error when `directory` holds anything (naming damage when its schema files are
// damaged) or when creation fails.
VORKA_SERVER_API void createServer(
    const QString& directory, const Credentials& credentials,
    const std::function<void(const QString& stagingDirectory)>& fill = {},
    const HashCost& cost = HashCost::standard());

// One problem per line ("vorka_pec.db: missing", "vorka_pec.db: <integrity message>"), empty
// when every schema file exists and passes SQLite's integrity check. Opens the files read-only
// and creates nothing.
VORKA_SERVER_API QStringList checkServer(const QString& directory);

// Throws db::Error "ORA-00988" for a password no login could ever give: an empty one, or one
// holding a NUL character (every client passes passwords as C strings). Every setter checks.
VORKA_SERVER_API void requireUsablePassword(const QString& password);

// Why the server at `directory` cannot be written now ("vorka.db: Read-only file system", "No
// space left on device"); empty when it can. Such a server is still read.
VORKA_SERVER_API QString writeProblem(const QString& directory);

// On a connection with every schema attached (ServerFiles or the engine's own).
VORKA_SERVER_API void createSchema(sqlite3* db);
VORKA_SERVER_API bool loginExists(sqlite3* db, const QString& login);
VORKA_SERVER_API void setLoginPassword(sqlite3* db, const QString& login, const QString& password,
                                       const HashCost& cost = HashCost::standard());
VORKA_SERVER_API void setRolePassword(sqlite3* db, const QString& role, const QString& password,
                                      const HashCost& cost = HashCost::standard());

// The server clock's offset from the computer's clock, in seconds: SYSDATE is the local time
// moved by it. Zero until set; at most 100 years either way.
VORKA_SERVER_API qint64 clockOffset(sqlite3* db);
VORKA_SERVER_API void setClockOffset(sqlite3* db, qint64 seconds);

}  // namespace server
