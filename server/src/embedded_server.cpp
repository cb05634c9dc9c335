#include "server/embedded_server.h"

#include "db/db.h"

namespace server {
namespace {

class EmbeddedServer final : public db::sqlite::ServerExtension {
public:
    QStringList schemaNames() const override {
        return {QStringLiteral("VORKA"),     QStringLiteral("VORKA_FIS"),
                QStringLiteral("VORKA_VEN"), QStringLiteral("VORKA_PEC"),
                QStringLiteral("VORKA_FIN"), QStringLiteral("VORKA_FRO")};
    }
    void createSchema(sqlite3*) override {}
    void registerFunctions(sqlite3*, db::sqlite::SessionState*) override {}
    void authenticate(sqlite3*, const QString&, const QString&) override {}
    void setRole(sqlite3*, db::sqlite::SessionState& state, const QString&,
                 const QString&) override {
        state.roleEnabled = true;
    }
    bool callProcedure(sqlite3*, db::sqlite::SessionState&, const QString&,
                       const std::vector<QVariant>&) override {
        return false;
    }
    QStringList parameterlessFunctions() const override {
        return {QStringLiteral("VORKA.PKG_VORKA.GET_EMPRESA")};
    }
};

}  // namespace

db::sqlite::ServerExtension& embeddedServer() {
    static EmbeddedServer instance;
    return instance;
}

}  // namespace server
