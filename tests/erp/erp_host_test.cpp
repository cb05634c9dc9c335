// erp-host as a scripted run: connection, hand-over, plug-in load, report, exit.
#include <gtest/gtest.h>

#include <QProcess>

#include "plugin_fixture.h"
#include "reference_file.h"
#include "scoped_env.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

HostRun runHost(const QStringList& arguments) {
    QProcess process;
    process.setProgram(plugin_test::buildDir() + "/bin/erp-host");
    process.setArguments(arguments);
    process.start();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(ErpHost, ScriptedRunsHandOverAndExitCleanly) {
    plugin_test::Server server;  // its deployment settings are the host's environment too
    for (const char* mode : {"modal", "modeless"}) {
        SCOPED_TRACE(mode);
        const HostRun run = runHost({"--db", server.directory(), "--language", "2", "--company",
                                     "3", "--open-report", mode, "--close-after", "300"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(server.handOverRowCount(), 0);  // DBSync took them
        EXPECT_FALSE(run.err.contains(plugin_test::kPassword));
        EXPECT_FALSE(run.err.contains(plugin_test::kRolePassword));
    }
}

TEST(ErpHost, RefusedLoginIsAClearErrorWithoutThePassword) {
    plugin_test::Server server;
    const testsupport::ScopedEnv wrongPassword("VORKA_PASSWORD", "senha-errada");
    const HostRun run = runHost({"--db", server.directory(), "--close-after", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("ORA-01017")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("senha-errada"));
}

TEST(ErpHost, BadOptionsAreRefused) {
    for (const QStringList& arguments :
         {QStringList{"--language", "x"}, QStringList{"--open-report", "sideways"}}) {
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("erp-host: --")) << run.err.toStdString();
    }
}

TEST(ErpHost, DumpsTheRegistryWithoutADatabase) {
    const HostRun run = runHost({"--dump-registry", "--db", "/nonexistent"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(testsupport::matchesReference(
        run.out.toUtf8(),
        QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/plugin/services/registry_listing.txt"),
        "build/bin/erp-host --dump-registry > tests/plugin/services/registry_listing.txt"));
}

}  // namespace
