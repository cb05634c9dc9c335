// A tiny server extension and a scratch server directory for the engine's own tests, so they
// do not depend on the embedded server's schema.
#pragma once

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "db/db.h"
#include "db/server_extension.h"

namespace dbtest {

// Schemas APP and FIS; login SCOTT/tiger; role APP_ROLE/s3cret; package APP.PKG with
// GET_EMPRESA (no parentheses), DOBRO(x), procedures SET_EMPRESA(x), INSERE(id), FALHA; session
// table APP.PRIVADA (NAME, C_VALUE).
class TestServer : public db::sqlite::ServerExtension {
public:
    QStringList schemaNames() const override;
    void createSchema(sqlite3* db) override;
    void registerFunctions(sqlite3* db, db::sqlite::SessionState* state) override;
    void authenticate(sqlite3* db, const QString& user, const QString& password) override;
    void setRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                 const QString& password) override;
    bool callProcedure(sqlite3* db, db::sqlite::SessionState& state, const QString& name,
                       const std::vector<QVariant>& args) override;
    QStringList parameterlessFunctions() const override;
    std::vector<db::sqlite::TableGrant> tableGrants() const override;  // every table, every login
    std::vector<db::sqlite::SessionTable> sessionTables() const override;

    static TestServer& instance();  // installs itself as the driver's extension
};

// Creates the schema files of TestServer in an existing `directory`, as provisioning does.
void provisionTestServer(const QString& directory);

// The message of the db::Error that `f` throws, or "<no error>".
QString errorOf(const std::function<void()>& f);

// The servers the engine's tests run on.
enum class Server { Embedded, Postgres };
// "Embedded", "PostgreSQL": names of parameterised test instances.
std::string serverName(Server server);

// A fresh, provisioned server and a Database "Data_Base" logged in as SCOTT: a server directory,
// or a new database of the process's PostgreSQL cluster with TestServer's objects in
// PostgreSQL form (orafce, schemas app/fis, app.pkg__* routines, login role "SCOTT").
class ScratchServer {
public:
    explicit ScratchServer(Server server = Server::Embedded);
    ~ScratchServer();
    Server server() const { return server_; }
    QString directory() const { return dir_.path(); }
    // PostgreSQL: the URI of the database as the superuser.
    QString superuserUri() const;
    db::ParamList params() const;
    db::Database& database() { return *database_; }

    // Runs one statement; returns the rows as text, one line per row, fields joined by "|".
    QStringList rows(const QString& sql);
    void exec(const QString& sql);
    // Runs DDL on the schema files themselves, as the server's administration does: user
    // connections may create objects only in their temporary database. PostgreSQL: as the
    // superuser, in PostgreSQL's dialect.
    void define(const QString& sql);

private:
    Server server_;
    QString pgDatabase_;
    QTemporaryDir dir_;
    std::unique_ptr<db::Database> database_;
};

}  // namespace dbtest
