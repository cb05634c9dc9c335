// Administration of a PostgreSQL server through libpq: preparing a database with the server's
// schemas, objects and rights, logins as roles with SCRAM passwords, and the application role's
// password. Only verifiers and hashes reach the server, as bound values or verifier literals;
// a password never appears in statement text, a message or a log line of ours.
#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "server/admin.h"

namespace server::postgres {

// True for a "postgresql://" or "postgres://" connection URI (any other text is a directory).
bool isServerUri(const QString& text);

// The URI with any password removed, fit for messages.
QString uriForDisplay(const QString& uri);

// A libpq connection for administration. Every failure is a db::Error with the server's message.
class Connection {
public:
    // Connects with `uri`; `user`/`password`, when not empty, override the URI's.
    explicit Connection(const QString& uri, const QString& user = {}, const QString& password = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    PGconn* handle() const { return conn_.get(); }

    // Runs one or more statements without parameters.
    void exec(const QByteArray& sql);
    // Runs one statement with text parameters (a null QString is NULL); returns its rows.
    std::vector<QStringList> query(const QByteArray& sql, const QStringList& params = {});

private:
    std::unique_ptr<PGconn, void (*)(PGconn*)> conn_;
};

// Keeps the connection's statements and their bound values out of the server's log whatever
// the server's logging settings, before it sends a verifier or a role password. Needs a
// superuser; the setters below call it too.
void keepStatementsOutOfLog(Connection& connection);

// Creates what is missing of the server in the connected database (extensions, schemas, tables,
// catalogue, functions, procedures, the group role and its rights) and stores the login and the
// role password of `credentials`, inside the caller's transaction. Needs a superuser.
void prepareDatabase(Connection& connection, const Credentials& credentials);

// After a load: fresh planner statistics, and the visibility map set, so that the report
// statements' per-row lookups read their covering indexes alone instead of fetching each row
// from the table too. Outside any transaction (VACUUM refuses one).
void vacuumAnalyze(Connection& connection);

// prepareDatabase in one transaction: the database changes wholly or not at all.
void initDatabase(const QString& uri, const Credentials& credentials);

// A login's name as stored: trimmed, in capitals; throws ORA-00987 for anything that is not a
// plain name.
QString loginName(const QString& login);

bool loginExists(Connection& connection, const QString& login);

// Sets a login's SCRAM password; `create` makes the login first (a member of vorka_login). The
// login's sessions get the settings that keep bound values out of the server's log, JIT off and
// room to sort in memory.
void setLoginPassword(Connection& connection, const QString& login, const QString& password,
                      bool create);

// Stores the blowfish hash of a role's password that vorka.set_role checks.
void setRolePassword(Connection& connection, const QString& role, const QString& password);

}  // namespace server::postgres
