// erp-host as a scripted run: connection, hand-over, plug-in load, report, exit.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include "spine_fixture.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

HostRun runHost(const QStringList& arguments) {
    QProcess process;
    process.setProgram(spine_test::buildDir() + "/bin/erp-host");
    process.setArguments(arguments);
    process.start();
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(SpineErpHost, ScriptedRunsHandOverAndExitCleanly) {
    spine_test::Server server;  // its deployment settings are the host's environment too
    for (const char* mode : {"modal", "modeless"}) {
        SCOPED_TRACE(mode);
        const HostRun run = runHost({"--db", server.directory(), "--language", "2", "--company",
                                     "3", "--open-report", mode, "--close-after", "300"});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The hand-over rows (the password among them) never reached a server file.
        QDirIterator files(server.directory(), QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(spine_test::kPassword.toUtf8()));
        }
        EXPECT_FALSE(run.err.contains(spine_test::kPassword));
        EXPECT_FALSE(run.err.contains(spine_test::kRolePassword));
    }
}

TEST(SpineErpHost, RefusedLoginIsAClearErrorWithoutThePassword) {
    spine_test::Server server;
    qputenv("VORKA_PASSWORD", "senha-errada");
    const HostRun run = runHost({"--db", server.directory(), "--close-after", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("ORA-01017")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("senha-errada"));
}

TEST(SpineErpHost, BadOptionsAreRefused) {
    for (const QStringList& arguments :
         {QStringList{"--language", "x"}, QStringList{"--open-report", "sideways"}}) {
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("erp-host: --")) << run.err.toStdString();
    }
}

TEST(SpineErpHost, DumpsTheRegistryWithoutADatabase) {
    const HostRun run = runHost({"--dump-registry", "--db", "/nonexistent"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.out.isEmpty());
}

}  // namespace
