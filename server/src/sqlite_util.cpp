/*
 * Wraps the SQLite calls that the server's sources share, turning failures to prepare or run a
 * statement into db::Error with SQLite's message and extended code.
 */
#include "sqlite_util.h"

#include "db/db.h"

namespace server {

Statement prepare(sqlite3* db, const char* sql) {
    Statement statement;
    if (db::sqlite::prepareStatement(db, sql, -1, 0, statement) != SQLITE_OK) throwLastError(db);
    return statement;
}

void execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Text and code are copied out before the message buffer is freed.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        const int code = sqlite3_extended_errcode(db);
        sqlite3_free(message);
        throw db::Error(text, code);
    }
}

// Call it straight after the failing call, because another call on the connection can replace the
// message and code.
void throwLastError(sqlite3* db, const QString& context) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    throw db::Error(context.isEmpty() ? message : context + QStringLiteral(": ") + message,
                    sqlite3_extended_errcode(db));
}

void runToCompletion(sqlite3* db, sqlite3_stmt* statement) {
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The error is read before the reset, which leaves the statement ready to run again even
        // after a failure.
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        const int code = sqlite3_extended_errcode(db);
        sqlite3_reset(statement);
        throw db::Error(message, code);
    }
    sqlite3_reset(statement);
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as `utf8` is gone when this function returns.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // SQL NULL becomes a null QString, while empty text stays non-null.
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

}  // namespace server
