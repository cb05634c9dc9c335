// vorka-admin COMMAND --db DIR|URI ...: administration of an embedded server, or of a PostgreSQL
// database given as postgresql://SUPERUSER@HOST/DB (init, passwd and role-passwd).
//   init         creates a server in DIR (absent or empty): schemas, the login VORKA_USER with
//                VORKA_PASSWORD and the role password VORKA_ROLE_PASSWORD, from the environment
//   passwd       --login NAME [--create]: a login's new password, read from the standard input
//   role-passwd  the role VORKA_USER's new password, read from the standard input
//   sql          [FILE]: runs Oracle-dialect statements from FILE or the standard input with the
//                administrator's rights (a directory: the server's own; a URI: its role's)
//   check        integrity of every schema file; exit 1 on damage
//   clock        [--offset SECONDS]: shows or sets the server clock's offset from this computer
// Passwords are never taken from the command line and never printed.
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

#include "db/db.h"
#include "password_input.h"
#include "script.h"
#include "server/admin.h"
#include "server/embedded_server.h"
#include "server/postgres_admin.h"
#include "server/server_files.h"

namespace {

const char* const kUsage =
    "usage: vorka-admin init --db DIR|postgresql://SUPERUSER@HOST/DB\n"
    "       vorka-admin passwd --db DIR|URI --login NAME [--create]\n"
    "       vorka-admin role-passwd --db DIR|URI\n"
    "       vorka-admin sql --db DIR|URI [FILE]\n"
    "       vorka-admin check --db DIR\n"
    "       vorka-admin clock --db DIR [--offset SECONDS]\n"
    "init reads VORKA_USER, VORKA_PASSWORD and VORKA_ROLE_PASSWORD from the environment;\n"
    "passwd and role-passwd read the new password from the standard input;\n"
    "sql reads its statements from FILE or the standard input and stops at the first failure.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString requiredEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string("environment variable ") + name + " is not set");
    return value;
}

// Fresh planner statistics where data was created or loaded: the report statements' plans
// (which index answers a per-row lookup) follow them. On empty tables it records nothing.
void refreshStatistics(const QString& server) {
    if (server::postgres::isServerUri(server)) {
        // A role that owns only some tables vacuums and analyzes those, without a warning for
        // the others (their owner's and the autovacuum's).
        server::postgres::Connection connection(server);
        connection.exec("SET client_min_messages = error");
        server::postgres::vacuumAnalyze(connection);
        return;
    }
    server::ServerFiles files(server);
    if (sqlite3_exec(files.handle(), "ANALYZE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(files.handle()));
}

// The connection to an existing server; refuses a directory without every schema file, so a
// mistyped path never becomes a new empty server.
class ExistingServer {
public:
    explicit ExistingServer(const QString& directory) {
        if (!QFileInfo(directory).isDir())
            throw std::runtime_error(qPrintable(
                QStringLiteral("%1 is no server directory (create one with vorka-admin init)")
                    .arg(directory)));
        for (const QString& schema : server::schemaNames()) {
            const QString file = schema.toLower() + QStringLiteral(".db");
            if (!QFileInfo(QDir(directory).filePath(file)).isFile())
                throw std::runtime_error(qPrintable(
                    QStringLiteral("%1: schema file %2 is missing").arg(directory, file)));
        }
        files_ = std::make_unique<server::ServerFiles>(directory);
        server::createSchema(files_->handle());  // brings an older server up to date
    }
    sqlite3* handle() const { return files_->handle(); }

private:
    std::unique_ptr<server::ServerFiles> files_;
};

int init(const QString& directory) {
    const server::Credentials credentials{requiredEnvironment("VORKA_USER"),
                                          requiredEnvironment("VORKA_PASSWORD"),
                                          requiredEnvironment("VORKA_ROLE_PASSWORD")};
    if (server::postgres::isServerUri(directory)) {
        server::postgres::initDatabase(directory, credentials);
        refreshStatistics(directory);
        std::printf("Database %s prepared: login %s, role %s\n",
                    qPrintable(server::postgres::uriForDisplay(directory)),
                    qPrintable(server::postgres::loginName(credentials.user)),
                    server::kApplicationRole);
        return 0;
    }
    server::createServer(directory, credentials);
    refreshStatistics(directory);
    std::printf("Server created in %s: login %s, role %s\n", qPrintable(directory),
                qPrintable(credentials.user.trimmed().toUpper()), server::kApplicationRole);
    return 0;
}

// Runs `change` in one transaction on a PostgreSQL database.
template <typename Change>
void inTransaction(const QString& uri, Change change) {
    server::postgres::Connection connection(uri);
    server::postgres::keepStatementsOutOfLog(connection);
    connection.exec("BEGIN");
    change(connection);
    connection.exec("COMMIT");
}

int passwdOnServer(const QString& uri, const QString& login, bool create) {
    const QString name = server::postgres::loginName(login);
    inTransaction(uri, [&](server::postgres::Connection& connection) {
        const bool exists = server::postgres::loginExists(connection, name);
        if (!exists && !create)
            throw std::runtime_error(
                qPrintable(QStringLiteral("no login %1 (add it with --create)").arg(name)));
        if (exists && create)
            throw std::runtime_error(
                qPrintable(QStringLiteral("login %1 already exists").arg(name)));
        server::postgres::setLoginPassword(
            connection, name,
            password_input::readNewPassword(QStringLiteral("password of %1").arg(name)), create);
    });
    std::printf("%s of login %s\n", create ? "Created with a password" : "New password stored",
                qPrintable(name));
    return 0;
}

int passwd(const QString& directory, const QString& login, bool create) {
    if (server::postgres::isServerUri(directory)) return passwdOnServer(directory, login, create);
    ExistingServer server(directory);
    const QString name = login.trimmed().toUpper();
    const bool exists = server::loginExists(server.handle(), name);
    if (!exists && !create)
        throw std::runtime_error(
            qPrintable(QStringLiteral("no login %1 (add it with --create)").arg(name)));
    if (exists && create)
        throw std::runtime_error(qPrintable(QStringLiteral("login %1 already exists").arg(name)));
    server::setLoginPassword(
        server.handle(), name,
        password_input::readNewPassword(QStringLiteral("password of %1").arg(name)));
    std::printf("%s of login %s\n", create ? "Created with a password" : "New password stored",
                qPrintable(name));
    return 0;
}

int rolePasswd(const QString& directory) {
    const QString role = QString::fromLatin1(server::kApplicationRole);
    if (server::postgres::isServerUri(directory)) {
        inTransaction(directory, [&](server::postgres::Connection& connection) {
            server::postgres::setRolePassword(
                connection, role,
                password_input::readNewPassword(QStringLiteral("password of role %1").arg(role)));
        });
        std::printf("New password stored for role %s\n", server::kApplicationRole);
        return 0;
    }
    ExistingServer server(directory);
    server::setRolePassword(
        server.handle(), role,
        password_input::readNewPassword(QStringLiteral("password of role %1").arg(role)));
    std::printf("New password stored for role %s\n", server::kApplicationRole);
    return 0;
}

// Loads data: the statements of `file` (or the standard input) as the server's administrator.
int sql(const QString& server, const QString& file) {
    QFile input;
    const bool opened = file.isEmpty() ? input.open(stdin, QIODevice::ReadOnly)
                                       : (input.setFileName(file), input.open(QIODevice::ReadOnly));
    if (!opened) throw std::runtime_error(qPrintable(QStringLiteral("cannot read %1").arg(file)));
    const QString script = QString::fromUtf8(input.readAll());
    db::Session& session = db::Session::defaultSession();
    db::Database database(QStringLiteral("vorka-admin"));
    database.attach(session.openAdministrator(server));
    const db::Handle handle = database.handle();
    QTextStream out(stdout);
    const int failures = vorkasql::runScript(database, script, {}, true, "vorka-admin", out);
    database.detach();
    session.close(handle);
    if (failures != 0) return 1;  // a failed load is run again, whole
    refreshStatistics(server);
    return 0;
}

int check(const QString& directory) {
    if (!QFileInfo(directory).isDir())
        throw std::runtime_error(
            qPrintable(QStringLiteral("%1 is no server directory").arg(directory)));
    const QStringList problems = server::checkServer(directory);
    if (problems.isEmpty()) {
        std::printf("%s: every schema file is whole\n", qPrintable(directory));
        // Whole, and still read: a snapshot, a backup or a full disk is not damage.
        const QString unwritable = server::writeProblem(directory);
        if (!unwritable.isEmpty())
            std::printf("%s: cannot be written (%s)\n", qPrintable(directory),
                        qPrintable(unwritable));
        return 0;
    }
    std::printf("%s is damaged:\n", qPrintable(directory));
    for (const QString& problem : problems) std::printf("  %s\n", qPrintable(problem));
    return 1;
}

int clock(const QString& directory, const QCommandLineParser& parser) {
    ExistingServer server(directory);
    if (parser.isSet(QStringLiteral("offset"))) {
        bool ok = false;
        const qint64 seconds = parser.value(QStringLiteral("offset")).toLongLong(&ok);
        if (!ok) throw UsageError("--offset needs a whole number of seconds");
        server::setClockOffset(server.handle(), seconds);
    }
    std::printf("Server clock offset: %lld s\n",
                static_cast<long long>(server::clockOffset(server.handle())));
    return 0;
}

int run(const QCommandLineParser& parser) {
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) throw UsageError("one command is needed");
    const QString command = positional.first();
    const bool takesFile = command == QLatin1String("sql");
    if (positional.size() > (takesFile ? 2 : 1)) throw UsageError("one command is needed");
    if (!parser.isSet(QStringLiteral("db"))) throw UsageError("--db DIR is needed");
    const QString directory = parser.value(QStringLiteral("db"));
    if (directory.isEmpty()) throw UsageError("--db DIR is needed");

    const bool wantsLogin = command == QLatin1String("passwd");
    if (!wantsLogin &&
        (parser.isSet(QStringLiteral("login")) || parser.isSet(QStringLiteral("create"))))
        throw UsageError("--login and --create belong to passwd");
    if (command != QLatin1String("clock") && parser.isSet(QStringLiteral("offset")))
        throw UsageError("--offset belongs to clock");

    if (server::postgres::isServerUri(directory) &&
        (command == QLatin1String("check") || command == QLatin1String("clock")))
        throw UsageError(command.toStdString() +
                         " is for a server directory; a PostgreSQL server has its own tools");
    if (command == QLatin1String("init")) return init(directory);
    if (wantsLogin) {
        if (!parser.isSet(QStringLiteral("login"))) throw UsageError("passwd needs --login NAME");
        return passwd(directory, parser.value(QStringLiteral("login")),
                      parser.isSet(QStringLiteral("create")));
    }
    if (command == QLatin1String("role-passwd")) return rolePasswd(directory);
    if (takesFile) return sql(directory, positional.value(1));
    if (command == QLatin1String("check")) return check(directory);
    if (command == QLatin1String("clock")) return clock(directory, parser);
    throw UsageError("unknown command " + command.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
    // Every file this program creates is for the server's owner alone.
    ::umask(077);
    server::installEmbeddedServer();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kUsage));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("init, passwd, role-passwd, sql, check or clock"));
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Server directory or postgresql:// URI."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("login"), QStringLiteral("Login (passwd)."), QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("create"), QStringLiteral("Adds a new login (passwd).")});
    parser.addOption({QStringLiteral("offset"),
                      QStringLiteral("Seconds the server clock is ahead of this computer (clock)."),
                      QStringLiteral("SECONDS")});
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "vorka-admin: %s\n%s", qPrintable(parser.errorText()), kUsage);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    try {
        return run(parser);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "vorka-admin: %s\n%s", error.what(), kUsage);
        return 2;
    } catch (const db::Error& error) {
        std::fprintf(stderr, "vorka-admin: %s\n", qPrintable(error.message()));
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorka-admin: %s\n", error.what());
        return 1;
    }
}
