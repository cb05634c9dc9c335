// Server administration: creating a server directory with its schemas, logins and role
// passwords. Only hashes are stored; passwords are never logged.
#pragma once

#include <sqlite3.h>

#include <QString>

#include "server/export.h"

namespace server {

// PBKDF2 iterations for new hashes unless a caller chooses otherwise (tests choose fewer).
inline constexpr int kDefaultHashIterations = 50000;

// The role the plug-in enables on the connections it opens itself.
inline constexpr const char* kApplicationRole = "VORKA_USER";

struct Credentials {
    QString user;
    QString password;
    QString rolePassword;  // password of VORKA_USER
};

// Creates the directory and every schema object when missing, then stores the login and the
// role password of `credentials` (replacing earlier ones of the same names).
VORKA_SERVER_API void provisionServer(const QString& directory, const Credentials& credentials,
                                      int iterations = kDefaultHashIterations);

// On a connection with every schema attached (ServerFiles or the engine's own).
VORKA_SERVER_API void createSchema(sqlite3* db);
VORKA_SERVER_API void setLoginPassword(sqlite3* db, const QString& login, const QString& password,
                                       int iterations = kDefaultHashIterations);
VORKA_SERVER_API void setRolePassword(sqlite3* db, const QString& role, const QString& password,
                                      int iterations = kDefaultHashIterations);

}  // namespace server
