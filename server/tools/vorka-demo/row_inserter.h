// A prepared INSERT that takes one row per call, its values bound by type.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/sqlite_handles.h"

namespace demo {

// Runs one prepared INSERT repeatedly on a connection that it does not close and that must outlive
// it. Each row() binds its arguments, steps once and resets the statement for the next row. It
// opens no transaction, so outside one SQLite commits each row by itself.
class RowInserter {
public:
    RowInserter(sqlite3* db, const char* sql) : db_(db) {
        if (db::sqlite::prepareStatement(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement_) !=
            SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }

    template <typename... Values>
    void row(const Values&... values) {
        // SQLite numbers parameters from 1 and the comma fold runs left to right: row(7, "x")
        // binds 7 to parameter 1 and "x" to 2.
        int index = 1;
        (bind(index++, values), ...);
        if (sqlite3_step(statement_.get()) != SQLITE_DONE) {
            // Copied before the reset, because a later SQLite call may overwrite the connection's
            // message.
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(statement_.get());
            throw std::runtime_error(message + " in: " + sqlite3_sql(statement_.get()));
        }
        sqlite3_reset(statement_.get());
    }

private:
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(statement_.get(), i); }
    void bind(int i, int v) { sqlite3_bind_int(statement_.get(), i, v); }
    // A plain long converts equally well to int, long long and double, so callers must cast it.
    void bind(int i, long long v) { sqlite3_bind_int64(statement_.get(), i, v); }
    void bind(int i, double v) { sqlite3_bind_double(statement_.get(), i, v); }
    void bind(int i, const char* v) {
        sqlite3_bind_text(statement_.get(), i, v, -1, SQLITE_TRANSIENT);
    }
    void bind(int i, const std::string& v) {
        sqlite3_bind_text(statement_.get(), i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QByteArray& v) {
        sqlite3_bind_blob(statement_.get(), i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    template <typename T>
    void bind(int i, const std::optional<T>& v) {
        if (v)
            bind(i, *v);
        else
            sqlite3_bind_null(statement_.get(), i);
    }

    sqlite3* db_;
    db::sqlite::StatementPtr statement_;
};

}  // namespace demo
