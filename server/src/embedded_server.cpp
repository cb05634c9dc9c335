/*
 * Connects the SQLite driver's extension interface to the server's own functions. EmbeddedServer
 * keeps no data: each override passes the connection, and where needed the session state, to the
 * schema, security, procedure or package function code. installEmbeddedServer hands the single
 * instance to the engine.
 */
#include "server/embedded_server.h"

#include "package_functions.h"
#include "procedures.h"
#include "schema.h"
#include "security.h"
#include "server/access_rights.h"

namespace server {
namespace {

class EmbeddedServer final : public db::sqlite::ServerExtension {
public:
    // The qualification is needed: a plain schemaNames() would find this member and call itself
    // without end.
    QStringList schemaNames() const override { return server::schemaNames(); }

    void createSchema(sqlite3* db) override { createSchemaObjects(db); }

    // The registered functions keep the `state` pointer until the connection closes, so the
    // session state must outlive the connection.
    void registerFunctions(sqlite3* db, db::sqlite::SessionState* state) override {
        registerPackageFunctions(db, state);
    }

    void authenticate(sqlite3* db, const QString& user, const QString& password) override {
        authenticateLogin(db, user, password);
    }

    void setRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                 const QString& password) override {
        enableRole(db, state, role, password);
    }

    bool callProcedure(sqlite3* db, db::sqlite::SessionState& state, const QString& name,
                       const std::vector<QVariant>& args) override {
        return callServerProcedure(db, state, name, args);
    }

    QStringList parameterlessFunctions() const override { return parameterlessFunctionNames(); }

    std::vector<db::sqlite::TableGrant> tableGrants() const override { return loginGrants(); }

    QDateTime currentTime(sqlite3* db) override { return serverTime(db); }

    std::vector<db::sqlite::SessionTable> sessionTables() const override {
        return sessionTableDefinitions();
    }
};

}  // namespace

// Built on the first call and kept until the program exits, so the pointer given to the engine
// stays valid.
db::sqlite::ServerExtension& embeddedServer() {
    static EmbeddedServer instance;
    return instance;
}

void installEmbeddedServer() {
    if (!db::sqlite::serverExtension()) db::sqlite::installServerExtension(&embeddedServer());
}

}  // namespace server
