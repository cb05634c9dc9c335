// Only the Oracle dialect reaches SQLite: once the engine has set a connection up, an
// authorizer refuses whatever raw SQLite offers beyond what the dialect and the server need,
// and defensive mode protects the schema files. A refused statement fails at preparation with
// "ORA-01031: insufficient privileges" and changes nothing.
#pragma once

#include <sqlite3.h>

namespace db::sqlite {

inline constexpr const char* kInsufficientPrivileges = "ORA-01031: insufficient privileges";
inline constexpr int kInsufficientPrivilegesCode = 1031;

// Per connection: whether the engine's own trusted code is running.
struct AccessControl {
    int trustedDepth = 0;
};

// Turns defensive mode on, extension loading and fts3_tokenizer off, and installs the
// authorizer. Called last when a connection opens, so that the engine's own set-up (ATTACH of
// the schema files, PRAGMAs, schema creation, login) is not checked. `access` outlives `db`.
// Throws db::Error when SQLite refuses a setting.
void restrictToDialect(sqlite3* db, AccessControl* access);

// While alive, statements prepared on the connection are not checked: the server's own
// procedures and role checks run their statements inside one.
class TrustedScope {
public:
    explicit TrustedScope(AccessControl& access) : access_(access) { ++access_.trustedDepth; }
    ~TrustedScope() { --access_.trustedDepth; }
    TrustedScope(const TrustedScope&) = delete;
    TrustedScope& operator=(const TrustedScope&) = delete;

private:
    AccessControl& access_;
};

}  // namespace db::sqlite
