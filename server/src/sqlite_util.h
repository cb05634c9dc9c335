// Small error helpers over the SQLite C API, shared by the server's sources.
#pragma once

#include <sqlite3.h>

#include <QString>

#include "db/sqlite_handles.h"

namespace server {

using Statement = db::sqlite::StatementPtr;

// Prepares one statement; throws db::Error with SQLite's message on failure.
Statement prepare(sqlite3* db, const char* sql);

// Runs one or more statements without results; throws db::Error on failure.
void execute(sqlite3* db, const char* sql);

// Throws db::Error carrying the connection's last message, prefixed by `context` when given.
[[noreturn]] void throwLastError(sqlite3* db, const QString& context = {});

// Steps a statement that returns no rows (or whose rows are ignored), then resets it.
void runToCompletion(sqlite3* db, sqlite3_stmt* statement);

void bindText(sqlite3_stmt* statement, int index, const QString& text);
QString columnText(sqlite3_stmt* statement, int column);

}  // namespace server
