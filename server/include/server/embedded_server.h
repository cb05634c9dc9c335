// The embedded server hosted by the SQLite driver: schemas, package functions, procedures,
// logins and roles.
#pragma once

#include "db/server_extension.h"
#include "server/export.h"

namespace server {

// The process-wide server extension.
VORKA_SERVER_API db::sqlite::ServerExtension& embeddedServer();

// Installs the embedded server into the engine, unless a server is installed already. Every
// program that connects calls it once before its first connection (erp-host, the tools, the
// test and benchmark programs); the engine itself holds no server.
VORKA_SERVER_API void installEmbeddedServer();

}  // namespace server
