// The server's package functions, registered on each connection under their dotted names.
#pragma once

#include <sqlite3.h>

#include <QDateTime>
#include <QStringList>

#include "db/server_extension.h"

namespace server {

// Registers every function on `db`. `state` must outlive the connection. Statements the
// functions run are prepared once per connection and finalized when the connection closes.
void registerPackageFunctions(sqlite3* db, db::sqlite::SessionState* state);

// Dotted names of the functions called without parentheses.
QStringList parameterlessFunctionNames();

// Bound of the server's clock offset either way, in seconds (100 years).
inline constexpr qint64 kMaxClockOffset = 100LL * 366 * 86400;

// The clock offset setting (VORKA.PARAMETRO_SERVIDOR, DESLOCAMENTO_RELOGIO) in seconds, 0 when
// unset; throws db::Error when the stored value is no whole number within the bound.
qint64 storedClockOffset(sqlite3* db);

// The server's clock: the computer's local time moved by the server's clock offset setting,
// so that a test (or a site) can set the server apart from the computer it runs on.
QDateTime serverTime(sqlite3* db);

}  // namespace server
