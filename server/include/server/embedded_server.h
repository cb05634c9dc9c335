// The embedded server hosted by the SQLite driver: schemas, package functions, procedures,
// logins and roles.
#pragma once

#include "db/server_extension.h"

namespace server {

// The process-wide server extension the engine installs before the first connection.
db::sqlite::ServerExtension& embeddedServer();

}  // namespace server
