// Test fixtures of the plug-in's tests: a provisioned server directory with the host's own
// connection, and the library loaded in-process with the scripted interaction installed.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "db/db.h"
#include "scoped_env.h"
#include "ui/scripted_interaction.h"

namespace plugin_test {

inline const QString kUser = QStringLiteral("TESTE");
inline const QString kPassword = QStringLiteral("senha-do-host");
inline const QString kRolePassword = QStringLiteral("R0LEPASSW0RD29CHARSLONGXXXXXX");

// A fresh server directory, the deployment settings pointing at it, and the host's connection
// prepared as the ERP prepares it (role, language settings, company `hostCompany`).
class Server {
public:
    explicit Server(int hostCompany = 3);
    ~Server();

    QString directory() const { return dir_.path(); }
    db::Handle hostHandle() const { return hostHandle_; }

    // A statement on the host's connection, parameters bound by name.
    void hostExec(const QString& sql, const QVariantMap& params = {});
    // First column of the first row of a select on the host's connection.
    QVariant hostValue(const QString& sql);
    // A statement, and the first column of a select, as the server's administrator: what the
    // ERP's other processes (accounting) write, and tables no login reads.
    void adminExec(const QString& sql, const QVariantMap& params = {});
    QVariant adminValue(const QString& sql);
    // A statement straight on the server's files (test set-up outside the engine).
    void raw(const QString& sql, const QByteArray& blob = {});

    // Moves the server's clock `seconds` away from this computer's (a server setting).
    void setClockOffset(qint64 seconds);

    void addHandOverRow(const QString& name, const QVariant& value, int position);
    int handOverRowCount();  // every row of vorka.vorka_session the host connection sees

private:
    QTemporaryDir dir_;
    // The deployment settings point at this server while it lives.
    testsupport::ScopedEnv serverEnv_{"VORKA_SERVER", dir_.path().toUtf8()};
    testsupport::ScopedEnv userEnv_{"VORKA_USER", kUser.toUtf8()};
    testsupport::ScopedEnv passwordEnv_{"VORKA_PASSWORD", kPassword.toUtf8()};
    testsupport::ScopedEnv rolePasswordEnv_{"VORKA_ROLE_PASSWORD", kRolePassword.toUtf8()};
    db::Handle hostHandle_ = 0;
    std::unique_ptr<db::Database> hostDatabase_;
};

// The build tree this test runs from (tests run from <build>/bin).
QString buildDir();

// Runs each statement of the script at `path` as the administrator of `server` (a server
// directory or a superuser's PostgreSQL URI), as vorka-admin sql loads data.
void runScript(const QString& server, const QString& path);

// Loads the freight fixture and the report tests' small month on top of it into `server`.
void loadFreightMonth(const QString& server);

// Connection parameters of the test login on `directory`.
db::ParamList loginParams(const QString& directory);

// The library loaded as at dlopen, released as by LibExit and unload.
class LoadedLibrary : public ::testing::Test {
protected:
    LoadedLibrary();
    ~LoadedLibrary() override;

    Server server;
    ui::ScriptedInteraction script;

private:
    ui::ScopedInteraction scope_{script};
};

}  // namespace plugin_test
