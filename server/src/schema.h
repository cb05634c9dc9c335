// Creation of the server's schema objects from the DDL generated from server/schema/*.tsv.
#pragma once

#include <sqlite3.h>

#include <vector>

#include "db/server_extension.h"
#include "server/server_files.h"

namespace server {

// Runs each schema's DDL on a connection where every schema file is attached under its name.
// A schema whose file already carries the current version is skipped; all DDL is idempotent.
// A file of an older version is upgraded in place (its changed tables rebuilt from their rows).
void createSchemaObjects(sqlite3* db);

// Tables whose rows belong to one connection; the engine creates them on every connection.
std::vector<db::sqlite::SessionTable> sessionTableDefinitions();

}  // namespace server
