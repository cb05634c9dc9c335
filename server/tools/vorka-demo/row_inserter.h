// A prepared INSERT that takes one row per call, its values bound by type.
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace demo {

class RowInserter {
public:
    RowInserter(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
    ~RowInserter() { sqlite3_finalize(statement_); }
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    template <typename... Values>
    void row(const Values&... values) {
        int index = 1;
        (bind(index++, values), ...);
        if (sqlite3_step(statement_) != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(statement_);
            throw std::runtime_error(message + " in: " + sqlite3_sql(statement_));
        }
        sqlite3_reset(statement_);
    }

private:
    void bind(int i, std::nullptr_t) { sqlite3_bind_null(statement_, i); }
    void bind(int i, int v) { sqlite3_bind_int(statement_, i, v); }
    void bind(int i, long long v) { sqlite3_bind_int64(statement_, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(statement_, i, v); }
    void bind(int i, const char* v) { sqlite3_bind_text(statement_, i, v, -1, SQLITE_TRANSIENT); }
    void bind(int i, const std::string& v) {
        sqlite3_bind_text(statement_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const QByteArray& v) {
        sqlite3_bind_blob(statement_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    template <typename T>
    void bind(int i, const std::optional<T>& v) {
        if (v)
            bind(i, *v);
        else
            sqlite3_bind_null(statement_, i);
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace demo
