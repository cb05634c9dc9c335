// vorka-admin and vorka-demo as a site runs them: a server created, logged into, its passwords
// changed through the standard input, its damage reported; an interrupted demo run leaves no
// server. No password ever shows in an argument list, an output or a server file in clear.
// Passwords typed on a terminal: no echo, and the echo back however the prompt ends. A server
// on a full disk or on read-only media is read, and checked as whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "child_process.h"
#include "pg_cluster.h"

namespace {

const QString kBin = QStringLiteral(FRETE_TEST_BINARY_DIR "/bin/");
const QString kUser = QStringLiteral("OPERADOR");
const QString kPassword = QStringLiteral("Senha com espaço; e 'aspas'");
const QString kRolePassword = QStringLiteral("PAPEL-Admin-7731");
const QString kNewPassword = QStringLiteral("nova senha -- x");
const QString kNewRolePassword = QStringLiteral("OutraSenha-9x");

using Result = testsupport::ChildResult;

class VorkaTools : public ::testing::Test {
protected:
    // Runs a tool with the deployment settings of `env` (none unless given) and `input` on its
    // standard input; records every argument list and output for the final password check.
    Result run(const QString& tool, const QStringList& args, const QString& input = {},
               const QMap<QString, QString>& env = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"VORKA_USER", "VORKA_PASSWORD", "VORKA_ROLE_PASSWORD"})
            environment.remove(QString::fromLatin1(name));
        for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
        const Result result =
            testsupport::runChild(kBin + tool, args, environment, input.toUtf8(), 120000);
        seen_ << args.join(' ') << result.out << result.err;
        return result;
    }

    QMap<QString, QString> settings() const {
        return {{"VORKA_USER", kUser},
                {"VORKA_PASSWORD", kPassword},
                {"VORKA_ROLE_PASSWORD", kRolePassword}};
    }

    // vorka-admin init prepares `target` from the settings; the login then logs in on `server`
    // and enables the role.
    void initAndLogIn(const QString& target, const QString& server) {
        const Result init = run("vorka-admin", {"init", "--db", target}, {}, settings());
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        EXPECT_TRUE(init.out.contains(kUser)) << init.out.toStdString();
        const Result login = sql(server, kUser, kPassword,
                                 "select user u from dual;\nset role VORKA_USER identified by \"" +
                                     kRolePassword + "\";\n");
        EXPECT_EQ(login.exitCode, 0) << login.err.toStdString();
        EXPECT_EQ(login.out, "U\n" + kUser + "\n");
    }

    // vorka-sql logged in as `user`/`password` (from the environment) running `sql`.
    Result sql(const QString& directory, const QString& user, const QString& password,
               const QString& script) {
        return run("vorka-sql", {"--db", directory, "--stop-on-error"}, script,
                   {{"VORKA_USER", user}, {"VORKA_PASSWORD", password}});
    }

    void TearDown() override {
        for (const QString& password : {kPassword, kRolePassword, kNewPassword, kNewRolePassword})
            for (const QString& text : seen_)
                EXPECT_FALSE(text.contains(password))
                    << "a password shows in: " << text.toStdString();
    }

    QTemporaryDir dir_;
    QStringList seen_;
};

// The same administration on a PostgreSQL database: init from the settings, passwords from the
// standard input, the login and the role checked by the server.
TEST_F(VorkaTools, AdminPreparesAPostgresDatabase) {
    auto& cluster = testsupport::PgCluster::shared();
    const QString database = cluster.createDatabase(QStringLiteral("tools"));
    const QString owner = cluster.uri(database);
    const QString server =
        QStringLiteral("postgresql:///%1?host=%2").arg(database, cluster.socketDir());

    ASSERT_NO_FATAL_FAILURE(initAndLogIn(owner, server));
    // Only a SCRAM verifier and a crypt() hash are stored.
    EXPECT_TRUE(cluster.psql("SELECT rolpassword FROM pg_authid WHERE rolname = 'OPERADOR'")
                    .startsWith("SCRAM-SHA-256$"));
    EXPECT_FALSE(
        cluster.psql("SELECT hash_senha FROM vorka.papel_banco", database).contains(kRolePassword));

    EXPECT_EQ(run("vorka-admin", {"passwd", "--db", owner, "--login", kUser}, kNewPassword + "\n")
                  .exitCode,
              0);
    const Result oldPassword = sql(server, kUser, kPassword, "select 1 x from dual;");
    EXPECT_EQ(oldPassword.exitCode, 2);
    EXPECT_TRUE(oldPassword.err.contains("ORA-01017")) << oldPassword.err.toStdString();
    EXPECT_EQ(run("vorka-admin", {"role-passwd", "--db", owner}, kNewRolePassword).exitCode, 0);
    const Result newRole = sql(server, kUser, kNewPassword,
                               "set role VORKA_USER identified by \"" + kNewRolePassword + "\";");
    EXPECT_EQ(newRole.exitCode, 0) << newRole.err.toStdString();
    const Result oldRole = sql(server, kUser, kNewPassword,
                               "set role VORKA_USER identified by \"" + kRolePassword + "\";");
    EXPECT_NE(oldRole.exitCode, 0);
    EXPECT_TRUE(oldRole.err.contains("ORA-01979")) << oldRole.err.toStdString();

    EXPECT_EQ(
        run("vorka-admin", {"passwd", "--db", owner, "--login", "NINGUEM"}, kNewPassword).exitCode,
        1);
    for (const QStringList& args : {QStringList{"passwd", "--db", owner, "--login", kUser},
                                    QStringList{"role-passwd", "--db", owner}}) {
        const Result nul = run("vorka-admin", args, QStringLiteral("ab") + QChar(0) + "cd\n");
        EXPECT_EQ(nul.exitCode, 1) << args.first().toStdString();
        EXPECT_TRUE(nul.err.contains("cannot hold a NUL")) << nul.err.toStdString();
    }
    // The refused passwords changed nothing.
    EXPECT_EQ(sql(server, kUser, kNewPassword,
                  "set role VORKA_USER identified by \"" + kNewRolePassword + "\";")
                  .exitCode,
              0);
    EXPECT_EQ(run("vorka-admin", {"check", "--db", owner}).exitCode, 2);
}

TEST_F(VorkaTools, AdminCreatesALoginServerAndReportsDamage) {
    const QString server = dir_.filePath("server");
    ASSERT_TRUE(QDir().mkdir(server));  // an empty directory

    EXPECT_EQ(run("vorka-admin", {"init", "--db", server}).exitCode, 1);  // no settings
    ASSERT_NO_FATAL_FAILURE(initAndLogIn(server, server));

    // The server files hold no password in clear.
    QDirIterator files(server, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QString& password : {kPassword, kRolePassword})
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << file.fileName().toStdString();
    }

    const Result again = run("vorka-admin", {"init", "--db", server}, {}, settings());
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("already holds a server")) << again.err.toStdString();

    // New passwords come from the standard input only.
    EXPECT_EQ(run("vorka-admin", {"passwd", "--db", server, "--login", kUser}, kNewPassword + "\n")
                  .exitCode,
              0);
    const Result oldPassword = sql(server, kUser, kPassword, "select 1 x from dual;");
    EXPECT_EQ(oldPassword.exitCode, 2);  // vorka-sql's exit status for a refused login
    EXPECT_TRUE(oldPassword.err.contains("ORA-01017")) << oldPassword.err.toStdString();
    EXPECT_EQ(sql(server, kUser, kNewPassword, "select 1 x from dual;").exitCode, 0);
    EXPECT_EQ(run("vorka-admin", {"role-passwd", "--db", server}, kNewRolePassword).exitCode, 0);
    EXPECT_EQ(sql(server, kUser, kNewPassword,
                  "set role VORKA_USER identified by \"" + kNewRolePassword + "\";")
                  .exitCode,
              0);

    struct Refused {
        QStringList args;
        QString input;
        int exitCode;
        const char* message;
    } refused[] = {
        {{"passwd", "--db", server, "--login", "NINGUEM"}, "x\n", 1, "no login NINGUEM"},
        {{"passwd", "--db", server, "--login", kUser}, "", 1, "no password"},
        {{"passwd", "--db", server, "--login", kUser}, "\n", 1, "empty"},
        {{"passwd", "--db", server, "--login", kUser}, QString(1100, 'x'), 1, "longer than"},
        // No client can send a NUL: such a login could never log in.
        {{"passwd", "--db", server, "--login", kUser},
         QStringLiteral("ab") + QChar(0) + "cd\n",
         1,
         "cannot hold a NUL"},
        {{"role-passwd", "--db", server},
         QStringLiteral("ab") + QChar(0) + "cd\n",
         1,
         "cannot hold a NUL"},
        {{"passwd", "--db", server, "--login", kUser, "--create"}, "x\n", 1, "already exists"},
        {{"passwd", "--db", server}, "x\n", 2, "--login"},
        {{"role-passwd", "--db", dir_.filePath("typo")}, "x\n", 1, "no server directory"},
        {{"check", "--db", server, "--login", kUser}, {}, 2, "belong to passwd"},
        {{"check", "--db", dir_.filePath("typo")}, {}, 1, "no server directory"},
        {{"frobnicate", "--db", server}, {}, 2, "unknown command"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        const Result result = run("vorka-admin", r.args, r.input);
        EXPECT_EQ(result.exitCode, r.exitCode);
        EXPECT_TRUE(result.err.contains(r.message)) << result.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("typo")));
    // A new login through --create logs in.
    EXPECT_EQ(
        run("vorka-admin", {"passwd", "--db", server, "--login", "segundo", "--create"}, kPassword)
            .exitCode,
        0);
    EXPECT_EQ(sql(server, "SEGUNDO", kPassword, "select 1 x from dual;").exitCode, 0);

    const Result whole = run("vorka-admin", {"check", "--db", server});
    EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString();

    QFile pec(server + "/vorka_pec.db");
    ASSERT_TRUE(pec.open(QIODevice::ReadWrite));
    ASSERT_GT(pec.size(), 8192);
    pec.seek(4096);
    pec.write(QByteArray(int(pec.size()) - 4096, '\x5a'));
    pec.close();
    const Result damaged = run("vorka-admin", {"check", "--db", server});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.out.contains("vorka_pec.db")) << damaged.out.toStdString();
    EXPECT_FALSE(damaged.out.contains("vorka_fis.db")) << damaged.out.toStdString();
}

TEST_F(VorkaTools, AdminMovesTheServerClock) {
    const QString server = dir_.filePath("server");
    ASSERT_EQ(run("vorka-admin", {"init", "--db", server}, {}, settings()).exitCode, 0);
    const Result set = run("vorka-admin", {"clock", "--db", server, "--offset", "-7200"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(set.out, "Server clock offset: -7200 s\n");
    EXPECT_EQ(run("vorka-admin", {"clock", "--db", server}).out, "Server clock offset: -7200 s\n");
    EXPECT_EQ(run("vorka-admin", {"clock", "--db", server, "--offset", "2h"}).exitCode, 2);
    const Result sysdate = sql(server, kUser, kPassword, "select sysdate d from dual;");
    ASSERT_EQ(sysdate.exitCode, 0) << sysdate.err.toStdString();
    const QDateTime serverTime =
        QDateTime::fromString(sysdate.out.split('\n').value(1), "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(serverTime.isValid()) << sysdate.out.toStdString();
    EXPECT_LE(std::abs(QDateTime::currentDateTime().secsTo(serverTime) + 7200), 5);
}

TEST_F(VorkaTools, InterruptedDemoLeavesNoServerAndDamageIsNamed) {
    const QString server = dir_.filePath("demo");
    QProcess demo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> values = settings();
    for (auto it = values.begin(); it != values.end(); ++it)
        environment.insert(it.key(), it.value());
    demo.setProcessEnvironment(environment);
    demo.start(kBin + "vorka-demo", {"--db", server, "--receivings", "1000000"});
    ASSERT_TRUE(demo.waitForStarted());
    // Killed a second after its server files appear, in the middle of the demo data.
    bool started = false;
    for (int i = 0; i < 1200 && !started; ++i) {
        QThread::msleep(50);
        for (const QString& staging :
             QDir(dir_.path()).entryList({".demo.partial-*"}, QDir::Dirs | QDir::Hidden))
            started = started || QFileInfo::exists(dir_.filePath(staging + "/vorka_pec.db"));
    }
    ASSERT_TRUE(started);
    QThread::msleep(1000);
    ASSERT_EQ(demo.state(), QProcess::Running);
    ::kill(pid_t(demo.processId()), SIGKILL);
    demo.waitForFinished();
    EXPECT_FALSE(QFileInfo::exists(server));

    // The rerun builds a whole server and clears what the killed run left.
    const Result rerun = run("vorka-demo", {"--db", server, "--receivings", "300"}, {}, settings());
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err.toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"demo"});
    EXPECT_EQ(run("vorka-admin", {"check", "--db", server}).exitCode, 0);
    const Result count = sql(server, kUser, kPassword,
                             "set role VORKA_USER identified by \"" + kRolePassword +
                                 "\";\nselect count(*) n from vorka_pec.recebimento_gado;");
    EXPECT_EQ(count.out, "N\n300\n") << count.err.toStdString();

    QFile pec(server + "/vorka_pec.db");
    ASSERT_TRUE(pec.open(QIODevice::ReadWrite));
    pec.seek(pec.size() / 2);
    pec.write(QByteArray(16384, '\x5a'));
    pec.close();
    const Result damaged =
        run("vorka-demo", {"--db", server, "--receivings", "300"}, {}, settings());
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.err.contains("damaged")) << damaged.err.toStdString();
    EXPECT_TRUE(damaged.err.contains("vorka_pec.db")) << damaged.err.toStdString();
}

// A program run on a terminal of its own (a pseudo-terminal), as a person runs it.
class Terminal {
public:
    explicit Terminal(const QString& program, const QStringList& args,
                      const QMap<QString, QString>& env = {}) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
        QByteArrayList storage{QFile::encodeName(program)};
        for (const QString& arg : args) storage << arg.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& arg : storage) argv.push_back(arg.data());
        argv.push_back(nullptr);
        QByteArrayList environment;
        QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"VORKA_USER", "VORKA_PASSWORD", "VORKA_ROLE_PASSWORD"})
            system.remove(QString::fromLatin1(name));
        for (auto it = env.begin(); it != env.end(); ++it) system.insert(it.key(), it.value());
        for (const QString& entry : system.toStringList()) environment << entry.toUtf8();
        std::vector<char*> envp;
        for (QByteArray& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The terminal becomes the child's controlling terminal: Ctrl-C reaches it.
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave_, fd);
            ::close(master_);
            ::close(slave_);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Terminal() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Everything the program wrote to the terminal so far.
    const QByteArray& screen() const { return screen_; }

    // Reads the terminal until `text` shows (false after 60 s).
    bool waitFor(const QByteArray& text) {
        for (int waited = 0; !screen_.contains(text) && waited < 600; ++waited) read();
        return screen_.contains(text);
    }
    void type(const QByteArray& keys) {
        ASSERT_EQ(::write(master_, keys.data(), size_t(keys.size())), keys.size());
    }
    bool echoes() const {
        termios settings{};
        return ::tcgetattr(slave_, &settings) == 0 && (settings.c_lflag & ECHO);
    }
    // Waits up to 60 s for the end of the program, reading what it still writes; returns its
    // wait status.
    int finish() {
        int status = 0;
        for (int waited = 0; waited < 600; ++waited) {
            read();
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                read();
                return status;
            }
        }
        ADD_FAILURE() << "the program did not end";
        return status;
    }

private:
    // What the program wrote within 100 ms.
    void read() {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0) return;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) screen_.append(buffer, n);
    }

    int master_ = -1, slave_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
    QByteArray screen_;
};

// Ctrl-C, SIGTERM, SIGHUP or SIGQUIT at the password prompt end vorka-admin as the signal
// does, and the terminal echoes again.
TEST_F(VorkaTools, SignalsAtThePasswordPromptGiveTheEchoBack) {
    const QString server = dir_.filePath("server");
    ASSERT_EQ(run("vorka-admin", {"init", "--db", server}, {}, settings()).exitCode, 0);
    const struct {
        const char* name;
        int signal;
        QByteArray keys;  // typed instead of sending the signal
    } cases[] = {
        {"Ctrl-C", SIGINT, "\x03"},
        {"SIGTERM", SIGTERM, {}},
        {"SIGHUP", SIGHUP, {}},
        {"SIGQUIT", SIGQUIT, {}},
        {"SIGINT after the first entry", SIGINT, "first entry\n\x03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal(kBin + "vorka-admin", {"role-passwd", "--db", server});
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.waitFor("New password of role VORKA_USER: "))
            << terminal.screen().toStdString();
        EXPECT_FALSE(terminal.echoes());
        if (c.keys.isEmpty())
            ::kill(terminal.pid(), c.signal);
        else
            terminal.type(c.keys);
        const int status = terminal.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_TRUE(terminal.echoes());
        EXPECT_FALSE(terminal.screen().contains("first entry")) << terminal.screen().toStdString();
    }
    // The role password is as it was.
    EXPECT_EQ(sql(server, kUser, kPassword,
                  "set role VORKA_USER identified by \"" + kRolePassword + "\";")
                  .exitCode,
              0);
}

// vorka-sql takes no password on its command line: it reads VORKA_PASSWORD, asks on a
// terminal without echo, or reads the first line of its input when a file holds the statements.
TEST_F(VorkaTools, SqlClientTakesThePasswordOffTheCommandLine) {
    const QString server = dir_.filePath("server");
    ASSERT_EQ(run("vorka-admin", {"init", "--db", server}, {}, settings()).exitCode, 0);
    const QString script = dir_.filePath("script.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("select user u from dual;\n");
    file.close();

    const Result option =
        run("vorka-sql", {"--db", server, "--user", kUser, "--password", "not-taken"},
            "select 1 x from dual;");
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_TRUE(option.err.contains("VORKA_PASSWORD")) << option.err.toStdString();
    EXPECT_FALSE(option.err.contains("not-taken")) << option.err.toStdString();
    const Result equals =
        run("vorka-sql", {"--db", server, "--user", kUser, "--password=not-taken"}, {});
    EXPECT_EQ(equals.exitCode, 2);
    const Result noPassword =
        run("vorka-sql", {"--db", server, "--user", kUser}, "select 1 x from dual;");
    EXPECT_EQ(noPassword.exitCode, 2);
    EXPECT_TRUE(noPassword.err.contains("set VORKA_PASSWORD")) << noPassword.err.toStdString();
    const Result firstLine =
        run("vorka-sql", {"--db", server, "--user", kUser, script}, kPassword + "\n");
    EXPECT_EQ(firstLine.exitCode, 0) << firstLine.err.toStdString();
    EXPECT_EQ(firstLine.out, "U\n" + kUser + "\n");

    Terminal terminal(kBin + "vorka-sql", {"--db", server, "--user", kUser.toLower(), script});
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("Password of " + kUser.toUtf8() + ": "))
        << terminal.screen().toStdString();
    EXPECT_FALSE(terminal.echoes());
    terminal.type(kPassword.toUtf8() + "\n");
    const int status = terminal.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << terminal.screen().toStdString();
    EXPECT_TRUE(terminal.screen().contains(kUser.toUtf8() + "\r\n"))
        << terminal.screen().toStdString();
    EXPECT_FALSE(terminal.screen().contains(kPassword.toUtf8()));
    EXPECT_TRUE(terminal.echoes());
}

// A file system of its own for a server, mounted while the object lives; needs the right to
// mount (root). `megabytes` is its size.
class ScratchMount {
public:
    ScratchMount(const QString& path, int megabytes) : path_(QFile::encodeName(path)) {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
        if (::mount("tmpfs", path_.constData(), "tmpfs", 0, options.constData()) == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(path_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const QString& error() const { return error_; }
    bool remountReadOnly() {
        return ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Fills every free block with one file.
    void fill() {
        QFile filler(QFile::decodeName(path_) + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(65536, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last part block too.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }

private:
    QByteArray path_;
    bool mounted_ = false;
    QString error_;
};

// A server on a disk that filled up, or on read-only media (a snapshot, a backup): sessions read
// it, and check calls it whole but not writable.
TEST_F(VorkaTools, FullDiskAndReadOnlyMediaAreRead) {
    const struct {
        const char* name;
        bool readOnly;
        bool indexRemoved;  // the log's index gone, as a server of an older version left it
        const char* reason;
    } cases[] = {
        {"full disk", false, false, "No space left on device"},
        {"full disk, no log index", false, true, "No space left on device"},
        {"read-only mount", true, false, "Read-only file system"},
        {"read-only mount, no log index", true, true, "Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchMount mount(dir_.filePath("mnt"), 24);
        if (!mount.mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root (" << mount.error().toStdString() << ")";
        const QString server = dir_.filePath("mnt/server");
        const Result demo =
            run("vorka-demo", {"--db", server, "--receivings", "300"}, {}, settings());
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        // a login reads what its role grants once the role is enabled
        const QString count = "set role VORKA_USER identified by \"" + kRolePassword +
                              "\";\nselect count(*) n from vorka_pec.recebimento_gado;";
        ASSERT_EQ(sql(server, kUser, kPassword, count).out, "N\n300\n");
        if (c.indexRemoved) {
            for (const QString& file : QDir(server).entryList({"*-shm", "*-wal"}, QDir::Files))
                ASSERT_TRUE(QFile::remove(server + "/" + file));
        }
        if (c.readOnly)
            ASSERT_TRUE(mount.remountReadOnly()) << std::strerror(errno);
        else
            ASSERT_NO_FATAL_FAILURE(mount.fill());

        const Result read =
            sql(server, kUser, kPassword,
                count + "\nselect count(*) n from vorka_fis.nota_fiscal where 1 = 0;");
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        EXPECT_EQ(read.out, "N\n300\nN\n0\n");
        const Result check = run("vorka-admin", {"check", "--db", server});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains("every schema file is whole")) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains("cannot be written")) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains(c.reason)) << check.out.toStdString();
        EXPECT_FALSE(check.out.contains("damaged")) << check.out.toStdString();
    }
}

}  // namespace
