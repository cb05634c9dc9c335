// erp-host as a scripted run: connection, hand-over, plug-in load, report, exit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "child_process.h"
#include "plugin_fixture.h"
#include "reference_file.h"
#include "report/layout.h"
#include "report/output.h"
#include "scoped_env.h"

namespace {

// Starts the built erp-host as a child process and judges it from outside, by its exit code, its
// output and the files it leaves. Across the tests, 0 is a completed run, 1 a run that failed on
// its input or login, and 2 a command line that was refused. Most tests go through runHost, which
// passes on the test's own environment; the conversion test builds an environment without a
// display instead. Tests that need a database create a server fixture first, so that its settings
// are in place when the host starts.
struct HostRun {
    // Stays outside the codes a normal exit can give, so a crash matches none of the expected
    // values.
    int exitCode = -1;
    QString out, err;
};

// The child inherits this process's environment, so variables set by a test before the call reach
// the host. `program` is replaced only to run a copy from another folder.
HostRun runHost(const QStringList& arguments,
                const QString& program = plugin_test::buildDir() + "/bin/erp-host") {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    // EXPECT, because gtest's fatal assertions can return only from void functions. A host that
    // hangs fails the test here after 120 seconds.
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The host is started afresh for each mode on the same server folder, and --close-after ends a run
// that nobody is there to close.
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
        // The error output may end up in logs, so neither password may appear there even when the
        // run succeeds.
        EXPECT_FALSE(run.err.contains(plugin_test::kPassword));
        EXPECT_FALSE(run.err.contains(plugin_test::kRolePassword));
    }
}

// A one-page report archive that prints "Guardado", saved in `dir`.
QString savedArchive(const QTemporaryDir& dir) {
    // The label ends at 5 + 8 = 13, inside the band height of 20. The returned path is valid only
    // while `dir` lives, since QTemporaryDir deletes its folder.
    report::Report saved(QStringLiteral("Saved"));
    saved.detail.height = 20;
    auto& label = saved.detail.add<report::Label>(QStringLiteral("L"));
    label.caption = QStringLiteral("Guardado");
    label.setGeometry(10, 5, 60, 8);
    saved.settings.deviceType = QStringLiteral("ArchiveFile");
    saved.settings.archiveFileName = dir.filePath(QStringLiteral("saved.raf"));
    report::printToFile(saved);
    return saved.settings.archiveFileName;
}

// A saved report archive opens in the preview window without any database.
TEST(ErpHost, OpensASavedReportArchive) {
    QTemporaryDir dir;
    const HostRun shown = runHost({"--open-archive", savedArchive(dir), "--close-after", "300"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const HostRun missing = runHost(
        {"--open-archive", dir.filePath(QStringLiteral("missing.raf")), "--close-after", "0"});
    // A missing file is a failed run, code 1, and the message must name it; an option with an
    // empty value is a usage error, code 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("missing.raf"))) << missing.err.toStdString();
    EXPECT_EQ(runHost({"--open-archive="}).exitCode, 2);
}

// A 70-byte archive: one font of 1,000,000 pt and one text "W" (it crashed the viewer).
QByteArray hugeFontArchive() {
    QByteArray a("VRKRAF01", 8);
    // Appends the value's own bytes in the machine's byte order, so the argument's type sets the
    // field's width: 8 bytes for a double, 4 for a float or uint32_t.
    const auto raw = [&a](const auto v) { a.append(reinterpret_cast<const char*>(&v), sizeof v); };
    raw(210.0);
    raw(297.0);
    a.append('\0');                              // no title
    a.append('\1');                              // one font
    // Length byte 5 and five letters make 6 bytes; the text "W" further down is stored the same
    // way.
    a.append("\5Arial", 6);                      // its family
    raw(1000000.0);                              // its size
    a.append('\0');                              // its flags
    a.append('\0');                              // no image
    a.append('\1');                              // one page
    // Counts the bytes that follow: item count 1, kind 1, four floats 16, font 1, the 32-bit value
    // 4, flags 1, text 2, together 26. Any change to the item must change this sum. With the 44
    // bytes up to and including this one, the archive is 70 bytes.
    a.append(char(1 + 1 + 16 + 1 + 4 + 1 + 2));  // its record
    a.append('\1');                              // one item
    a.append('\1');                              // a text
    for (const float v : {10.f, 10.f, 100.f, 10.f}) raw(v);
    a.append('\0');  // font 0
    raw(uint32_t(0xff000000));
    a.append('\0');  // left, no number
    a.append("\1W", 2);
    return a;
}

// --open-archive with --pdf converts a saved archive without a display; a damaged
// archive is refused; what does not go together, or would wait for a window forever, exits 2.
TEST(ErpHost, ConvertsAnArchiveToAFileWithoutADisplay) {
    QTemporaryDir dir;
    const QString archive = savedArchive(dir);
    const QString crafted = dir.filePath(QStringLiteral("huge.vra"));
    {
        // The inner block closes the file, and so flushes it, before the host reads it.
        QFile file(crafted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Catches a field whose width has changed, which would make the archive corrupt for
        // another reason than its font size.
        ASSERT_EQ(file.write(hugeFontArchive()), 70);
    }
    // no display, and no platform named: what a converting run meets on a server
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Used instead of runHost because the run needs the reduced environment, which is a copy: the
    // test's own variables stay as they were.
    const auto host = [&](const QStringList& args) {
        return testsupport::runChild(plugin_test::buildDir() + "/bin/erp-host", args, environment,
                                     {}, 120000);
    };

    const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
    auto run = host({"--open-archive", archive, "--pdf", pdf});
    // Fatal, since the text check below needs the PDF. With "-" pdftotext writes to standard
    // output, where the label's caption must turn up.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const auto text = testsupport::runChild(QStringLiteral("pdftotext"), {pdf, "-"},
                                            QProcessEnvironment::systemEnvironment());
    EXPECT_TRUE(text.out.contains(QStringLiteral("Guardado"))) << text.out.toStdString();
    const QString xlsx = dir.filePath(QStringLiteral("saved.xlsx"));

    run = host({"--open-archive", crafted, "--pdf", dir.filePath(QStringLiteral("huge.pdf"))});
    // Code 1 means the host rejected the data itself; a crash would not give this code with this
    // message.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Corrupt report data"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("huge.pdf"))));

    // Each message is looked for as a part of the error output, so the last two rows give only a
    // fragment. The first row is the run that would wait for a window; the others pair the archive
    // with an option of another kind of run.
    const std::pair<QStringList, QString> refused[] = {
        {{"--open-archive", archive}, "--open-archive without a display needs --pdf"},
        {{"--open-archive", archive, "--screenshots", dir.path()},
         "--screenshots does not go with --open-archive"},
        {{"--open-archive", archive, "--pdf", pdf, "--from", "01/01/2025"},
         "--from does not go with --open-archive"},
        {{"--open-archive", archive, "--pdf", pdf, "--close-after", "10"},
         "--close-after does not go with --open-archive"},
        {{"--open-archive", archive, "--xlsx", xlsx}, "--xlsx does not go with --open-archive"},
        {{"--open-archive", archive, "--dump-registry"}, "does not go with --dump-registry"},
        {{"--open-archive", archive, "--open-report", "modal"}, "does not go with"},
    };
    for (const auto& [args, message] : refused) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        run = host(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    }
}

TEST(ErpHost, RefusedLoginIsAClearErrorWithoutThePassword) {
    plugin_test::Server server;
    // Declared after the server, so it replaces the password the server set up and is undone
    // before the server goes.
    const testsupport::ScopedEnv wrongPassword("VORKA_PASSWORD", "senha-errada");
    const HostRun run = runHost({"--db", server.directory(), "--close-after", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("ORA-01017")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("senha-errada"));
}

TEST(ErpHost, BadOptionsAreRefused) {
    // The numbers sit on the edges: 2147483648 is one more than a 32-bit int holds,
    // 99999999999999999999 does not fit 64 bits, and 4294967296 is 2^32, which cut to 32 bits
    // would pass as company 0. Negative values come both as a separate argument and joined with
    // "=". Later rows for the same option check only the start of its message.
    const std::pair<QStringList, QString> cases[] = {
        {{"--language", "x"}, "erp-host: --language is 1 (Portuguese), 2 (Spanish) or 3"},
        {{"--language", "0"}, "erp-host: --language is"},
        {{"--language", "99"}, "erp-host: --language is"},
        {{"--language=-1"}, "erp-host: --language is"},
        {{"--company", "-1"}, "erp-host: --company needs a company code of 1 or more"},
        {{"--company", "0"}, "erp-host: --company needs"},
        {{"--company", "2147483648"},
         "erp-host: --company 2147483648 is out of range: the largest is 2147483647"},
        {{"--company", "99999999999999999999"}, "erp-host: --company 99999999999999999999 is out"},
        {{"--close-after", "2147483648"}, "erp-host: --close-after 2147483648 is out of range"},
        {{"--report-company", "4294967296", "--pdf", "x.pdf", "--from", "01/01/2025", "--to",
          "31/01/2025"},
         "erp-host: --report-company 4294967296 is out of range"},
        {{"--carrier", "99999999999999999999", "--pdf", "x.pdf", "--from", "01/01/2025", "--to",
          "31/01/2025"},
         "erp-host: --carrier 99999999999999999999 is out of range"},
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
    // A plug-in that does not exist makes the proof simple: its name in the error shows that the
    // option's value reached erp-host.
    const QString missing = server.directory() + "/nao-existe.so";
    // The first element names QStringList so that the loop's list type can be deduced; the second
    // is then converted to it.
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
    // The file is looked up beside the program, so a copy in a temporary folder keeps the build
    // folder untouched. The plug-in is therefore named by its full path below.
    ASSERT_TRUE(QFile::copy(plugin_test::buildDir() + "/bin/erp-host", program));
    const QString ini = dir.filePath("traducaodevexpress.ini");
    // The lambdas only run inside the loop, each after the previous file is gone.
    const std::pair<std::function<void()>, QString> files[] = {
        {[&] { ASSERT_EQ(mkfifo(QFile::encodeName(ini).constData(), 0600), 0); },
         "not a regular file"},
        {[&] {  // sparse: once read whole, and failed the start with bad_alloc
             QFile file(ini);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // 2^36 bytes is 64 GiB, far over the limit of 1048576, yet takes almost no disk space
             // where sparse files are supported. The shift needs qint64, as an int has too few
             // bits.
             ASSERT_TRUE(file.resize(qint64(1) << 36));
         },
         "larger than 1048576 bytes"},
    };
    for (const auto& [make, warning] : files) {
        // Without this the second case would open the FIFO left by the first for writing and
        // block, as nothing reads it.
        QFile::remove(ini);
        make();
        const HostRun run =
            runHost({"--db", server.directory(), "--close-after", "0", "--open-report", "modeless",
                     "--plugin", plugin_test::buildDir() + "/lib/libfrete_compra.so"},
                    program);
        // Code 0 also shows that the host did not wait on the FIFO, since runHost gives up after
        // 120 seconds.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Localisation file ignored: " + ini + ": " + warning))
            << run.err.toStdString();
    }
}

TEST(ErpHost, DumpsTheRegistryWithoutADatabase) {
    // The database path does not exist, so the run can succeed only if the listing needs no
    // database.
    const HostRun run = runHost({"--dump-registry", "--db", "/nonexistent"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Compares the whole listing with the stored one; the last argument is the command that writes
    // that file again after an intended change.
    EXPECT_TRUE(testsupport::matchesReference(
        run.out.toUtf8(),
        QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/plugin/services/registry_listing.txt"),
        "build/bin/erp-host --dump-registry > tests/plugin/services/registry_listing.txt"));
}

}  // namespace
