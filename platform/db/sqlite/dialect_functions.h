// SQL functions that give SQLite Oracle's semantics: USER, NULL-tolerant concatenation,
// TO_DATE, overrides of UPPER, LOWER, LIKE and SUBSTR; and the registration of the number, text
// and date functions.
#pragma once

#include <sqlite3.h>

#include <QByteArray>

#include "db/server_extension.h"

namespace db::sqlite {

// Per-connection state the functions read; outlives the connection's statements.
struct ConnectionContext {
    SessionState state;
};

// SYSDATE for a statement about to run on `db`: the server's clock (the local time unless the
// server moves it), "YYYY-MM-DD HH:MM:SS".
QByteArray currentSysdate(sqlite3* db);

// Throws db::Error when SQLite refuses a registration.
void registerDialectFunctions(sqlite3* db, ConnectionContext* context);

}  // namespace db::sqlite
