// Oracle's limits on text values, which SQLite does not keep: the declared length of a text
// column (VARCHAR2(80) refuses 81 characters with ORA-12899) and the length of a string a
// statement builds (ORA-01489 beyond 4000 bytes, as VARCHAR2 in SQL).
#pragma once

#include <sqlite3.h>

#include <QStringList>
#include <functional>

namespace db::sqlite {

// Longest text `||` or a text function builds, in bytes, as VARCHAR2 in SQL: ORA-01489 beyond.
inline constexpr int kMaxConcatenationBytes = 4000;
// Longest value of any kind a statement may make, in bytes (logos and other blobs included):
// SQLite's own limit is 1 GB, which one recursive query reached in 85 s.
inline constexpr int kMaxValueBytes = 64 * 1024 * 1024;

// "ORA-01489: result of string concatenation is too long".
extern const char* const kConcatenationTooLong;

// Caps the values of the connection at kMaxValueBytes and registers ora_value_too_large.
void limitValues(sqlite3* db);

// Gives every table of `schemas` that `writable(schema, table)` accepts temporary triggers
// (the connection's own, never stored in a server file) that refuse a value longer than its
// column's declared length (VARCHAR2(n), CHAR(n), ...) on insert and update, with
// "ORA-12899: value too large for column "S"."T"."C" (actual: N, maximum: M)". Lengths count
// characters, as PostgreSQL's varchar(n) does. Throws db::Error when SQLite refuses.
void enforceDeclaredLengths(sqlite3* db, const QStringList& schemas,
                            const std::function<bool(const QString&, const QString&)>& writable);

}  // namespace db::sqlite
