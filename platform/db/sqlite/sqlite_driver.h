// The embedded driver: opens a connection on a server directory and prepares the
// Oracle-dialect statements of the engine on it.
#pragma once

#include <memory>

#include "db/db.h"
#include "db/driver.h"

namespace db::sqlite {

// "ORACLE" (the host's driver name), "SQLITE" or "EMBEDDED".
bool isEmbeddedDriverName(const QString& name);

// Parameters: "SERVER NAME" (the server directory), "USER NAME", "PASSWORD".
// Throws db::Error with the server's message when the directory or the login is refused.
std::unique_ptr<driver::Connection> openConnection(const ParamList& params);

// A connection of the server's administrator on the server directory `directory`: no login,
// every server table readable and writable; the dialect's limits still hold.
std::unique_ptr<driver::Connection> openAdministratorConnection(const QString& directory);

}  // namespace db::sqlite
