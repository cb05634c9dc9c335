// vorka-admin and vorka-demo as a site runs them: a server created, logged into, its passwords
// changed through the standard input, its damage reported; an interrupted demo run leaves no
// server. No password ever shows in an argument list, an output or a server file in clear.
#include <gtest/gtest.h>
#include <signal.h>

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

}  // namespace
