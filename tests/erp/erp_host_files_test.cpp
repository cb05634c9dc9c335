// The files a headless erp-host run writes: a target that is not a regular file, and a run
// stopped by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "child_process.h"

namespace {

const QString kBin = QStringLiteral(FRETE_TEST_BINARY_DIR "/bin/");

// The demo's login, a runtime and a temporary folder of the test's own, and no display.
QProcessEnvironment hostEnvironment(const QString& runtime) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORKA_USER"), QStringLiteral("OPERADOR"));
    environment.insert(QStringLiteral("VORKA_PASSWORD"), QStringLiteral("senha do operador"));
    environment.insert(QStringLiteral("VORKA_ROLE_PASSWORD"), QStringLiteral("senha-do-papel-1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), runtime);
    environment.insert(QStringLiteral("TMPDIR"), runtime);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// A demo server big enough that a year's report runs for a while; made once for the file.
class DemoServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const auto made = testsupport::runChild(
            kBin + QStringLiteral("vorka-demo"),
            {QStringLiteral("--db"), server(), QStringLiteral("--receivings"),
             QStringLiteral("20000"), QStringLiteral("--seed"), QStringLiteral("3")},
            hostEnvironment(dir_->path()));
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString server() { return dir_->filePath(QStringLiteral("server")); }
    static QStringList yearTo(const QString& pdf) {
        return {QStringLiteral("--db"),
                server(),
                QStringLiteral("--report-company"),
                QStringLiteral("0"),
                QStringLiteral("--from"),
                QStringLiteral("01/01/2025"),
                QStringLiteral("--to"),
                QStringLiteral("31/12/2025"),
                QStringLiteral("--pdf"),
                pdf};
    }

    QTemporaryDir work_;  // the run's runtime folder and output folder
    QString runtime() const { return work_.filePath(QStringLiteral("runtime")); }
    QString output() const { return work_.filePath(QStringLiteral("out")); }
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(runtime()));
        ASSERT_TRUE(QDir().mkpath(output()));
        // a runtime folder as the system makes it: Qt takes no other
        ASSERT_TRUE(QFile::setPermissions(runtime(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private:
    static inline QTemporaryDir* dir_ = nullptr;
};

// As root, a report run onto a character device made with mknod fails and the device stays a
// device (an atomic save renamed a regular file over it, and over /dev/full); a FIFO the same.
TEST_F(DemoServer, HeadlessRunOntoADeviceOrFifoFailsAndKeepsIt) {
    const struct {
        const char* name;
        mode_t type;
    } targets[] = {{"character device", S_IFCHR}, {"FIFO", S_IFIFO}};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.name);
        const QString path = output() + QStringLiteral("/target");
        const QByteArray name = QFile::encodeName(path);
        ::unlink(name.constData());
        if (target.type == S_IFCHR) {
            if (::geteuid() != 0) {
                std::cout << "skipped the character device: mknod needs root\n";
                continue;
            }
            ASSERT_EQ(::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        } else {
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        }
        const auto run = testsupport::runChild(kBin + QStringLiteral("erp-host"), yearTo(path),
                                               hostEnvironment(runtime()));
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("not a regular file")))
            << run.err.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, target.type);
        EXPECT_EQ(QDir(output()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                           QDir::Hidden),
                  QStringList{QStringLiteral("target")});
    }
}

// Pictures are written whole or not at all, and a picture's name that is a FIFO is refused.
TEST_F(DemoServer, ScreenshotOntoAFifoFailsAndKeepsIt) {
    const QByteArray fifo = QFile::encodeName(output() + QStringLiteral("/1-parametros.png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const auto run = testsupport::runChild(
        kBin + QStringLiteral("erp-host"),
        {QStringLiteral("--db"), server(), QStringLiteral("--from"), QStringLiteral("01/01/2025"),
         QStringLiteral("--to"), QStringLiteral("07/01/2025"), QStringLiteral("--screenshots"),
         output()},
        hostEnvironment(runtime()));
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a regular file"))) << run.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(output()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                       QDir::Hidden),
              QStringList{QStringLiteral("1-parametros.png")});
}

// Whether `pid` has a file open in `folder` other than SQLite's own temporary files (which the
// report's query opens first): the page file, once the report is generating.
bool hasPageFileIn(qint64 pid, const QString& folder) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(folder + u'/') && !target.contains(QStringLiteral("/etilqs_")))
            return true;
    }
    return false;
}

// SIGTERM or SIGINT in the middle of a year's report: the run ends cleanly with 128 + the
// signal, and neither the output file nor the page file (names, phones, amounts) remains.
TEST_F(DemoServer, SignalInTheMiddleOfAReportLeavesNoFile) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const QString pdf = output() + QStringLiteral("/ano.pdf");
        QProcess host;
        host.setProcessEnvironment(hostEnvironment(runtime()));
        host.start(kBin + QStringLiteral("erp-host"), yearTo(pdf));
        ASSERT_TRUE(host.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (!hasPageFileIn(host.processId(), runtime()) && host.state() == QProcess::Running &&
               waited.elapsed() < 120000)
            QThread::msleep(5);
        ASSERT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().toStdString();
        ASSERT_TRUE(hasPageFileIn(host.processId(), runtime())) << "the report never started";
        ::kill(pid_t(host.processId()), signal);
        ASSERT_TRUE(host.waitForFinished(120000));
        const QString err = QString::fromUtf8(host.readAllStandardError());
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(host.exitCode(), 128 + signal) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("no file was written"))) << err.toStdString();
        for (const QString& folder : {runtime(), output()})
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                             QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList())
                << folder.toStdString();
    }
}

}  // namespace
