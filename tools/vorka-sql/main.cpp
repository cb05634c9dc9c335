// vorka-sql --db DIR|URI [--user U] [--bind NAME=VALUE]... [--stop-on-error] [FILE]
// Runs Oracle-dialect statements through the engine and prints query results as
// tab-separated values under a header line. The login comes from --user or VORKA_USER, its
// password from VORKA_PASSWORD or, asked without echo, from the terminal: never from the
// command line, where any user of the computer reads it. With VORKA_ROLE_PASSWORD set, the
// role VORKA_USER is enabled before the first statement.
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

#include "db/db.h"
#include "password_input.h"
#include "script.h"
#include "server/embedded_server.h"

namespace {

const char* const kUsage =
    "usage: vorka-sql --db DIR|URI [--user U] [--bind NAME=VALUE]... [--stop-on-error] [FILE]\n"
    "  --bind values: date:YYYY-MM-DD is a date, a plain number a number, else text.\n"
    "  Without --user the login is read from VORKA_USER. The password is read from\n"
    "  VORKA_PASSWORD, else asked on the terminal (or read from the standard input's first\n"
    "  line when FILE holds the statements).\n";

struct Options {
    QString directory, user, password, file;
    std::vector<vorkasql::Binding> bindings;
    bool stopOnError = false;
};

}  // namespace

int main(int argc, char** argv) {
    server::installEmbeddedServer();
    QCoreApplication app(argc, argv);
    // The output is data: numbers read with a '.' whatever the environment's locale is.
    QLocale::setDefault(QLocale::c());
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Statements; the standard input without it."));
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Server directory or postgresql:// URI."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Login (default VORKA_USER)."),
                      QStringLiteral("U")});
    parser.addOption({QStringLiteral("bind"), QStringLiteral("A bind value, NAME=VALUE."),
                      QStringLiteral("NAME=VALUE")});
    parser.addOption(
        {QStringLiteral("stop-on-error"), QStringLiteral("Stop at the first failing statement.")});
    // Known only to be refused, its value unread: see kUsage.
    QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("P"));
    password.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(password);
    Options options;
    try {
        if (!parser.parse(app.arguments())) throw db::Error(parser.errorText());
        if (parser.isSet(QStringLiteral("help"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (parser.isSet(password))
            throw db::Error(
                QStringLiteral("--password is not taken: a command line is seen by every user of "
                               "the computer; set VORKA_PASSWORD or type the password when asked"));
        const QStringList files = parser.positionalArguments();
        if (files.size() > 1)
            throw db::Error(QStringLiteral("unexpected argument \"%1\"").arg(files[1]));
        options.file = files.value(0);
        options.directory = parser.value(QStringLiteral("db"));
        options.user = parser.value(QStringLiteral("user"));
        for (const QString& binding : parser.values(QStringLiteral("bind")))
            options.bindings.push_back(vorkasql::parseBinding(binding));
        options.stopOnError = parser.isSet(QStringLiteral("stop-on-error"));
        if (options.directory.isEmpty()) throw db::Error(QStringLiteral("--db DIR is required"));
    } catch (const db::Error& e) {
        std::fprintf(stderr, "vorka-sql: %s\n%s", e.what(), kUsage);
        return 2;
    }
    if (options.user.isEmpty()) options.user = qEnvironmentVariable("VORKA_USER");
    options.password = qEnvironmentVariable("VORKA_PASSWORD");
    if (options.password.isEmpty() && !options.user.isEmpty()) {
        // The standard input holds the statements unless FILE does or a person types them.
        if (options.file.isEmpty() && !isatty(STDIN_FILENO)) {
            std::fprintf(stderr,
                         "vorka-sql: no password: set VORKA_PASSWORD (the standard input holds "
                         "the statements)\n");
            return 2;
        }
        try {
            options.password = password_input::readPassword(
                QStringLiteral("Password of %1").arg(options.user.trimmed().toUpper()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vorka-sql: %s\n", e.what());
            return 2;
        }
    }

    QFile input;
    const bool opened = options.file.isEmpty()
                            ? input.open(stdin, QIODevice::ReadOnly)
                            : (input.setFileName(options.file), input.open(QIODevice::ReadOnly));
    if (!opened) {
        std::fprintf(stderr, "vorka-sql: cannot read %s\n", qPrintable(options.file));
        return 2;
    }
    const QString script = QString::fromUtf8(input.readAll());

    db::Database database(QStringLiteral("vorka-sql"));
    database.setParams(db::ParamList({QStringLiteral("SERVER NAME=") + options.directory,
                                      QStringLiteral("USER NAME=") + options.user,
                                      QStringLiteral("PASSWORD=") + options.password}));
    try {
        database.open();
        // As the plug-in does: the tables the role grants are read once it is enabled.
        const QString rolePassword = qEnvironmentVariable("VORKA_ROLE_PASSWORD");
        if (!rolePassword.isEmpty()) {
            db::Query role;
            role.setDatabaseName(database.alias());
            role.setSql({QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password")});
            role.paramByName(QStringLiteral("password")).setAsString(rolePassword);
            role.execSQL();
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "vorka-sql: %s\n", e.what());
        return 2;
    }

    QTextStream out(stdout);
    const int failures = vorkasql::runScript(database, script, options.bindings,
                                             options.stopOnError, "vorka-sql", out);
    return failures == 0 ? 0 : 1;
}
