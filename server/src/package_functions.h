// The server's package functions, registered on each connection under their dotted names.
#pragma once

#include <sqlite3.h>

#include <QStringList>

#include "server_extension.h"

namespace server {

// Registers every function on `db`. `state` must outlive the connection. Statements the
// functions run are prepared once per connection and finalized when the connection closes.
void registerPackageFunctions(sqlite3* db, db::sqlite::SessionState* state);

// Dotted names of the functions called without parentheses.
QStringList parameterlessFunctionNames();

}  // namespace server
