// A fresh server per test, reached through the engine API on the alias "Data_Base": a directory
// of the embedded server, or a new database on the process's PostgreSQL cluster prepared as
// vorka-admin init does. Suites that run on both derive from OnBothServers<...>.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

#include "db/db.h"

namespace server::postgres {
class Connection;
}

namespace servertest {

// Named values: bound by name to a statement's parameters, or the columns of an insert.
using Binds = std::vector<std::pair<QString, QVariant>>;

inline constexpr const char* kUser = "TESTE";
inline constexpr const char* kPassword = "senha de teste";
inline constexpr const char* kRolePassword = "PAPELDETESTE0123456789ABCDEFG";

enum class Server { Embedded, Postgres };

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    virtual Server server() const { return Server::Embedded; }
    // The engine's "SERVER NAME": the directory or the postgresql:// URI (no login in it).
    QString serverName() const;
    // Stores a new password of the role VORKA_USER, as vorka-admin role-passwd does.
    void setRolePassword(const QString& password);

    QString directory() const { return dir_.path(); }
    db::Database& database() { return *database_; }
    db::ParamList connectionParams(const QString& user, const QString& password) const;

    void exec(const QStringList& lines, const Binds& binds = {});
    void exec(const QString& sql, const Binds& binds = {}) { exec(QStringList{sql}, binds); }
    // As the server's administrator, since logins may not write the tables (vorka-admin sql);
    // the session table belongs to the test's own connection and is written through it.
    void insert(const QString& table, const Binds& columns);
    // Runs one Oracle-dialect statement as the server's administrator (vorka-admin sql).
    void administratorExec(const QString& sql, const Binds& binds = {});
    QVariant administratorScalar(const QString& sql);
    std::unique_ptr<db::Query> open(const QStringList& lines, const Binds& binds = {});
    QVariant scalar(const QString& sql, const Binds& binds = {});
    qint64 count(const QString& table);

    // Writes a blob column as the server's owner (the engine binds no blobs).
    void writeBlob(const QString& table, const QString& column, const QString& keyColumn,
                   qint64 key, const QByteArray& bytes);

private:
    void adminExec(const QByteArray& sql, const QStringList& params);
    db::Database& administrator();  // opened on first use

    QTemporaryDir dir_;
    QString postgresDatabase_;
    std::shared_ptr<server::postgres::Connection> owner_;  // the database owner's, on first use
    std::unique_ptr<db::Database> administrator_;          // on first use
    db::Handle administratorHandle_ = 0;
    std::unique_ptr<db::Database> database_;
};

// A suite of ServerTest (or a fixture derived from it) run on both servers.
template <typename Base>
class OnBothServers : public Base, public ::testing::WithParamInterface<Server> {
protected:
    Server server() const override { return this->GetParam(); }
};

std::string serverLabel(const ::testing::TestParamInfo<Server>& info);

#define SERVERTEST_ON_BOTH_SERVERS(Suite)    \
    INSTANTIATE_TEST_SUITE_P(Servers, Suite, \
                             ::testing::Values(Server::Embedded, Server::Postgres), serverLabel)

void bind(db::Query& query, const Binds& binds);

// SET ROLE VORKA_USER with the test's role password on the database `alias`, as the plug-in
// does after connecting: the tables the role grants are read from then on.
void enableRole(const QString& alias);

// The lines of server/statements/<name>, the statements as the report defines them.
QStringList statement(const QString& name);

// The message of the db::Error that `attempt` throws; "" when it succeeds.
template <typename Attempt>
QString errorMessageOf(Attempt&& attempt) {
    try {
        attempt();
    } catch (const db::Error& error) {
        return error.message();
    }
    return QString();
}

// Every remaining row of an open query, each keyed by its field names in capitals.
std::vector<QVariantMap> rows(db::Query& query);

}  // namespace servertest
