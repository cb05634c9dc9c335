// Owners of SQLite connections and prepared statements, shared by the embedded driver, the
// server and its tools: the one place where a statement is finalized or a connection closed.
#pragma once

#include <sqlite3.h>

#include <memory>

namespace db::sqlite {

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

// sqlite3_close_v2: a connection with statements still alive closes when the last one goes,
// instead of failing with SQLITE_BUSY and staying open.
struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};

using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;

// sqlite3_open_v2 into `out`. SQLite hands out a connection even when opening fails, so that
// its message can be read: `out` owns it either way. Returns SQLite's result code.
inline int openDatabase(const char* name, int flags, ConnectionPtr& out) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name, &raw, flags, nullptr);
    out.reset(raw);
    return rc;
}

// Prepares the first statement of `sql` (`bytes` long, or up to its NUL when negative) into
// `out`; `tail`, when given, receives where the next statement starts. `out` is null for a text
// without a statement. Returns SQLite's result code.
inline int prepareStatement(sqlite3* db, const char* sql, int bytes, unsigned flags,
                            StatementPtr& out, const char** tail = nullptr) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, bytes, flags, &raw, tail);
    out.reset(raw);
    return rc;
}

}  // namespace db::sqlite
