// Seam between the embedded SQLite driver and the embedded server that it hosts.
// The driver owns the Oracle-dialect rewriting and the dialect's built-in functions
// (UPPER, LOWER, LIKE, SUBSTR, ROUND, USER, SYSDATE, DUAL ...). The server owns its schemas,
// its package functions and procedures, logins and roles. The engine holds no server of its
// own: the program installs one (the embedded server's library does it with
// server::installEmbeddedServer()) before its first connection.
#pragma once

#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db::sqlite {

// What a refused access reports, on both servers.
inline constexpr const char* kInsufficientPrivileges = "ORA-01031: insufficient privileges";
inline constexpr int kInsufficientPrivilegesCode = 1031;

// Server-side state of one connection, alive as long as the connection.
struct SessionState {
    QString user;                // login, in capitals; empty for the administrator
    bool roleEnabled = false;    // SET ROLE ... IDENTIFIED BY with the right password
    bool administrator = false;  // opened by the server's administration: every table is open
    int serverCodeDepth = 0;     // > 0 while the server's own code runs (ServerCodeScope)
    bool nlsParametersSet = false;
    QVariant currentCompany;  // null until SET_EMPRESA
    QString directory;        // the server directory of this connection
};

// A table whose rows belong to one connection, as an Oracle global temporary table. `name` is
// the dotted name statements use ("VORKA.VORKA_SESSION"), `columns` its column definitions.
struct SessionTable {
    QString name;
    QString columns;
};

// While alive, the connection runs the server's own code (procedures, package functions, the
// login and role checks): the statements it prepares reach every table, as a PostgreSQL
// SECURITY DEFINER routine does.
class ServerCodeScope {
public:
    explicit ServerCodeScope(SessionState& state) : state_(state) { ++state_.serverCodeDepth; }
    ~ServerCodeScope() { --state_.serverCodeDepth; }
    ServerCodeScope(const ServerCodeScope&) = delete;
    ServerCodeScope& operator=(const ServerCodeScope&) = delete;

private:
    SessionState& state_;
};

// What a login may do with a server table; anything not granted is refused with ORA-01031.
enum TablePrivilege : unsigned {
    kSelect = 1u << 0,
    kInsert = 1u << 1,
    kUpdate = 1u << 2,
    kDelete = 1u << 3,
};

// One grant: `table` is "SCHEMA.TABLE" or "SCHEMA.*" (every table of the schema), in capitals.
// A grant to the role holds once the session has run SET ROLE; one to every login holds from
// the login on. `ownRowsColumn`, when set, limits the login to the rows whose column holds its
// own name (a row policy).
struct TableGrant {
    enum class Grantee { Role, EveryLogin };
    QString table;
    unsigned privileges = 0;
    Grantee grantee = Grantee::Role;
    QString ownRowsColumn;
};

class ServerExtension {
public:
    virtual ~ServerExtension() = default;

    // Schema names in capitals; schema X lives in "<directory>/<lower(X)>.db".
    virtual QStringList schemaNames() const = 0;
    // Creates whatever is missing of the schema objects on a connection whose schema files
    // are attached (an older server's upgrade). Idempotent; writes nothing on a current server.
    virtual void createSchema(sqlite3* db) = 0;
    // Registers the server's functions ("SCHEMA.PKG.FUNC" names) on a new connection.
    // `state` outlives every call of those functions.
    virtual void registerFunctions(sqlite3* db, SessionState* state) = 0;
    // Checks a login; throws db::Error carrying the server's message when refused.
    virtual void authenticate(sqlite3* db, const QString& user, const QString& password) = 0;
    // SET ROLE <role> IDENTIFIED BY <password>; throws db::Error when refused.
    virtual void setRole(sqlite3* db, SessionState& state, const QString& role,
                         const QString& password) = 0;
    // A procedure call of an anonymous block, name as written (case-insensitive).
    // Returns false when the server has no such procedure.
    virtual bool callProcedure(sqlite3* db, SessionState& state, const QString& name,
                               const std::vector<QVariant>& args) = 0;
    // Dotted names that are functions called without parentheses (VORKA.PKG_VORKA.GET_EMPRESA).
    virtual QStringList parameterlessFunctions() const = 0;
    // The server's clock, read for SYSDATE as a statement starts; the computer's by default.
    virtual QDateTime currentTime(sqlite3* /*db*/) { return QDateTime::currentDateTime(); }
    // The rights of logins on the server's tables; nothing else is open to them.
    virtual std::vector<TableGrant> tableGrants() const = 0;
    // Tables private to each connection: created empty on every new connection, reached under
    // their dotted name, and never stored in a server file.
    virtual std::vector<SessionTable> sessionTables() const { return {}; }
};

// Installed once by the program, before its first connection; the driver does not own it.
void installServerExtension(ServerExtension* extension);
ServerExtension* serverExtension();
// The installed extension; throws db::Error naming the omission when none is.
ServerExtension* requireServerExtension();

}  // namespace db::sqlite
