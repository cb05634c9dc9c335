// The PostgreSQL server's own log holds no password, whatever statement logging its
// administrator turned on: after vorka-admin init, passwd and role-passwd, a report run of
// erp-host (the role password and the hand-over row PASSWORD are bound values) and a run
// refused for a wrong role password, whose failed statement is logged with its parameters
// where the server is set so.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include "child_process.h"
#include "pg_cluster.h"

namespace {

const QString kBin = QStringLiteral(FRETE_TEST_BINARY_DIR "/bin/");

using Result = testsupport::ChildResult;

// Runs a tool from kBin with `env` laid over this process's own environment; the offscreen
// platform goes in last, so neither can override it. `input` reaches the child as UTF-8 on its
// standard input, empty unless given.
Result run(const QString& tool, const QStringList& args, const QMap<QString, QString>& env,
           const QString& input = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.begin(); it != env.end(); ++it) environment.insert(it.key(), it.value());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return testsupport::runChild(kBin + tool, args, environment, input.toUtf8());
}

// Sets the cluster's logging as an administrator does in postgresql.conf, and waits until new
// sessions see it.
void configureLogging(const testsupport::PgCluster& cluster, const QString& settings,
                      const QString& probe, const QString& expected) {
    // The previous round's setting is dropped first, so each case proves its own kind of logging
    // and not the sum of those before it.
    cluster.psql(QStringLiteral("ALTER SYSTEM RESET ALL"));
    // One ALTER SYSTEM per call, because PostgreSQL refuses it inside a transaction block. The
    // split is at every semicolon, so no value may hold one; the first case gives three
    // statements.
    for (const QString& setting : settings.split(QLatin1Char(';')))
        cluster.psql(QStringLiteral("ALTER SYSTEM SET ") + setting);
    // The reload is asynchronous: the call only signals the server. Hence the polling below, up to
    // 100 tries 50 ms apart, about five seconds plus the queries' own time.
    cluster.psql(QStringLiteral("SELECT pg_reload_conf()"));
    for (int i = 0; i < 100 && cluster.psql(QStringLiteral("SHOW ") + probe) != expected; ++i)
        QThread::msleep(50);
    // A fatal failure here leaves only this function; the caller needs ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_EQ(cluster.psql(QStringLiteral("SHOW ") + probe), expected);
}

TEST(PostgresLog, HoldsNoPasswordWhateverStatementsItLogs) {
    auto& cluster = testsupport::PgCluster::shared();
    const QString logPath = cluster.socketDir() + QStringLiteral("/server.log");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every case also logs failed statements with their bound values.
    const QString onError = QStringLiteral(
        "log_parameter_max_length_on_error = -1;"
        "log_parameter_max_length = -1");
    // `settings` is ALTER SYSTEM syntax, while `expected` is what SHOW prints for `probe`, without
    // quotes: 'all' is set, all is awaited.
    const struct {
        const char* name;
        QString settings;
        QString probe, expected;
    } cases[] = {
        {"log_statement = all", "log_statement = 'all'", "log_statement", "all"},
        {"log_min_duration_statement = 0", "log_min_duration_statement = 0",
         "log_min_duration_statement", "0"},
        {"log_transaction_sample_rate = 1", "log_transaction_sample_rate = 1",
         "log_transaction_sample_rate", "1"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        ASSERT_NO_FATAL_FAILURE(configureLogging(cluster, c.settings + QLatin1Char(';') + onError,
                                                 c.probe, c.expected));
        // The log belongs to the shared cluster and keeps growing. Its size now marks where this
        // round's part begins.
        const qint64 logStart = QFileInfo(logPath).size();

        // Distinct passwords each round, so that each round's log is searched for its own.
        const QString tag = QString::number(round);
        const QString login = QStringLiteral("OPERADOR") + tag;
        // Later lines pick these by position: 0 and 1 are the initial login and role passwords, 2
        // and 3 their replacements, 4 the second login's, 5 the wrong role password. Keep the
        // order when adding one.
        const QStringList secrets{
            QStringLiteral("Inicial-Login-Senha-7Kq") + tag,
            QStringLiteral("INICIAL7PAPEL3SENHA9Q2W8E4R6") + tag,
            QStringLiteral("Nova-Login-Senha-5Wz") + tag,
            QStringLiteral("NOVO7PAPEL3SENHA9Q2W8E4R6T1") + tag,
            QStringLiteral("Segundo-Login-Senha-3Mx") + tag,
            QStringLiteral("ERRADA8PAPEL4SENHA2X7Y9Z3K5") + tag,
        };
        const QString database = cluster.createDatabase(QStringLiteral("log"));
        const QString owner = cluster.uri(database);
        // The tools that set up the database and change passwords get `owner`; erp-host gets this
        // URI, which names no user and takes the socket directory as its host.
        const QString server =
            QStringLiteral("postgresql:///%1?host=%2").arg(database, cluster.socketDir());
        const QMap<QString, QString> initial{{"VORKA_USER", login},
                                             {"VORKA_PASSWORD", secrets[0]},
                                             {"VORKA_ROLE_PASSWORD", secrets[1]}};
        const QMap<QString, QString> changed{{"VORKA_USER", login},
                                             {"VORKA_PASSWORD", secrets[2]},
                                             {"VORKA_ROLE_PASSWORD", secrets[3]}};

        const Result demo = run("vorka-demo", {"--db", owner, "--receivings", "300"}, initial);
        ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
        const Result init = run("vorka-admin", {"init", "--db", owner}, initial);
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
        // The new password goes in on standard input with an empty `env`, so it is not among the
        // arguments.
        EXPECT_EQ(
            run("vorka-admin", {"passwd", "--db", owner, "--login", login}, {}, secrets[2] + "\n")
                .exitCode,
            0);
        EXPECT_EQ(
            run("vorka-admin", {"passwd", "--db", owner, "--login", "SEGUNDO" + tag, "--create"},
                {}, secrets[4] + "\n")
                .exitCode,
            0);
        EXPECT_EQ(
            run("vorka-admin", {"role-passwd", "--db", owner}, {}, secrets[3] + "\n").exitCode, 0);

        const QStringList report{
            "--db",       server, "--company",  "1",     "--from",
            "01/03/2025", "--to", "31/03/2025", "--pdf", dir.filePath("marco" + tag + ".pdf")};
        const Result host = run("erp-host", report, changed);
        EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
        EXPECT_TRUE(QFileInfo(dir.filePath("marco" + tag + ".pdf")).size() > 0);
        // Only the role password is wrong, so the login still succeeds and the run fails at the
        // role, with ORA-01979.
        QMap<QString, QString> wrongRole = changed;
        wrongRole["VORKA_ROLE_PASSWORD"] = secrets[5];
        const Result refused = run("erp-host", report, wrongRole);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.err.contains("ORA-01979")) << refused.err.toStdString();

        QFile log(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        log.seek(logStart);
        const QByteArray text = log.readAll();
        // The logging was on: the sessions' statements are there, their secrets are not.
        EXPECT_TRUE(text.contains("vorka_session")) << text.left(2000).toStdString();
        // Proves that the refused statement reached the log; without it, not finding the wrong
        // role password would prove nothing.
        EXPECT_TRUE(text.contains("ORA-01979")) << text.right(2000).toStdString();
        // A failure names the password by its position in `secrets`, so the test's own output does
        // not print it.
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret.toUtf8()))
                << "the server log holds password " << secrets.indexOf(secret);
    }
    // The cluster is shared, so its logging goes back to the defaults for whatever test uses it
    // next.
    cluster.psql(QStringLiteral("ALTER SYSTEM RESET ALL"));
    cluster.psql(QStringLiteral("SELECT pg_reload_conf()"));
}

}  // namespace
