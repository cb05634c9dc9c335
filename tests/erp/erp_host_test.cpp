// erp-host as a scripted run: connection, hand-over, plug-in load, report, exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "plugin_fixture.h"
#include "reference_file.h"
#include "report/layout.h"
#include "report/output.h"
#include "scoped_env.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QString out, err;
};

HostRun runHost(const QStringList& arguments,
                const QString& program = plugin_test::buildDir() + "/bin/erp-host") {
    QProcess process;
    process.setProgram(program);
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
        // The hand-over rows (the password among them) never reached a server file.
        QDirIterator files(server.directory(), QDir::Files | QDir::Hidden);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_FALSE(file.readAll().contains(plugin_test::kPassword.toUtf8()));
        }
        EXPECT_FALSE(run.err.contains(plugin_test::kPassword));
        EXPECT_FALSE(run.err.contains(plugin_test::kRolePassword));
    }
}

// A saved report archive opens in the preview window without any database.
TEST(ErpHost, OpensASavedReportArchive) {
    QTemporaryDir dir;
    report::Report saved(QStringLiteral("Saved"));
    saved.detail.height = 20;
    saved.detail.add<report::Label>(QStringLiteral("L")).caption = QStringLiteral("Guardado");
    saved.settings.deviceType = QStringLiteral("ArchiveFile");
    saved.settings.archiveFileName = dir.filePath(QStringLiteral("saved.raf"));
    report::printToFile(saved);

    const HostRun shown =
        runHost({"--open-archive", saved.settings.archiveFileName, "--close-after", "300"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const HostRun missing = runHost(
        {"--open-archive", dir.filePath(QStringLiteral("missing.raf")), "--close-after", "0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("missing.raf"))) << missing.err.toStdString();
    EXPECT_EQ(runHost({"--open-archive="}).exitCode, 2);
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
    const std::pair<QStringList, QString> cases[] = {
        {{"--language", "x"}, "erp-host: --language is 1 (Portuguese), 2 (Spanish) or 3"},
        {{"--language", "0"}, "erp-host: --language is"},
        {{"--language", "99"}, "erp-host: --language is"},
        {{"--language=-1"}, "erp-host: --language is"},
        {{"--company", "-1"}, "erp-host: --company needs a company code of 1 or more"},
        {{"--company", "0"}, "erp-host: --company needs"},
        {{"--company", "99999999999"}, "erp-host: --company needs"},
        {{"--close-after", "-5"}, "erp-host: --close-after needs milliseconds"},
        {{"--open-report", "sideways"}, "erp-host: --open-report is modal or modeless"},
        {{"--plugin"}, "erp-host: Missing value after '--plugin'"},
        {{"--company", "2", "3"}, "erp-host: unexpected argument '3'"},
        {{"-nao-existe"}, "erp-host: Unknown option"},
    };
    for (const auto& [arguments, expected] : cases) {
        const HostRun run = runHost(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
    }
}

// Qt takes "--plugin" as its own -plugin: both forms must reach erp-host, Qt's own options Qt.
TEST(ErpHost, PluginOptionWorksInBothForms) {
    plugin_test::Server server;
    const QString missing = server.directory() + "/nao-existe.so";
    for (const QStringList& form : {QStringList{"--plugin", missing}, {"--plugin=" + missing}}) {
        const HostRun run = runHost(QStringList{"--db", server.directory(), "-platform",
                                                "offscreen", "--close-after", "0"} +
                                    form);
        EXPECT_EQ(run.exitCode, 1) << form.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("nao-existe.so")) << run.err.toStdString();
    }
}

// The localisation file beside the host's program cannot stall or break the plug-in's start:
// the host runs on with the built-in texts and a warning.
TEST(ErpHost, HostileLocalisationFileIsIgnoredWithAWarning) {
    plugin_test::Server server;
    QTemporaryDir dir;
    const QString program = dir.filePath("erp-host");
    ASSERT_TRUE(QFile::copy(plugin_test::buildDir() + "/bin/erp-host", program));
    const QString ini = dir.filePath("traducaodevexpress.ini");
    const std::pair<std::function<void()>, QString> files[] = {
        {[&] { ASSERT_EQ(mkfifo(QFile::encodeName(ini).constData(), 0600), 0); },
         "not a regular file"},
        {[&] {  // sparse: once read whole, and failed the start with bad_alloc
             QFile file(ini);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(1) << 36));
         },
         "larger than 1048576 bytes"},
    };
    for (const auto& [make, warning] : files) {
        QFile::remove(ini);
        make();
        const HostRun run =
            runHost({"--db", server.directory(), "--close-after", "0", "--open-report", "modeless",
                     "--plugin", plugin_test::buildDir() + "/lib/libfrete_compra.so"},
                    program);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Localisation file ignored: " + ini + ": " + warning))
            << run.err.toStdString();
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
