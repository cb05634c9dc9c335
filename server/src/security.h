// Logins and password-protected roles, stored as password hash strings in VORKA.USUARIO_BANCO
// and VORKA.PAPEL_BANCO.
#pragma once

#include <sqlite3.h>

#include <QString>

#include "db/server_extension.h"
#include "server/admin.h"

namespace server {

// Throws db::Error "ORA-01017: ..." for an empty or unknown login, an inactive login or a
// wrong password; the password never appears in a message. A PBKDF2 record of an older server
// that matches is replaced by an Argon2id string.
void authenticateLogin(sqlite3* db, const QString& user, const QString& password);

// Enables `role` on the session when `password` is right; otherwise throws "ORA-01919" (no
// such role) or "ORA-01979" (wrong password) and leaves the session as it was. Upgrades a
// matching PBKDF2 record as a login does.
void enableRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                const QString& password);

// Creates a login or a role password, or replaces its password (an inactive login stays
// inactive). Names are identifiers, stored in capitals.
void storeLoginPassword(sqlite3* db, const QString& login, const QString& password,
                        const HashCost& cost);
void storeRolePassword(sqlite3* db, const QString& role, const QString& password,
                       const HashCost& cost);
bool storedLoginExists(sqlite3* db, const QString& login);

}  // namespace server
