// The PostgreSQL driver: a connection over libpq to a PostgreSQL 15 server with orafce, on
// which the engine's Oracle-dialect statements run through the rewriter's PostgreSQL target.
#pragma once

#include <memory>

#include "db/db.h"
#include "db/driver.h"

namespace db::postgres {

// A server name that is a PostgreSQL connection URI ("postgresql://…", "postgres://…").
bool isServerUri(const QString& serverName);

// The URI as it may be shown: without a password in it.
QString uriForDisplay(const QString& uri);

// Parameters: "SERVER NAME" (the URI), "USER NAME", "PASSWORD" (they override the URI's).
// Throws db::Error with ORA-12541 when the server cannot be reached, ORA-01017 when the login is
// refused.
std::unique_ptr<driver::Connection> openConnection(const ParamList& params);

}  // namespace db::postgres
