// vorka-sql --db DIR|URI [--user U] [--bind NAME=VALUE]... [--stop-on-error] [FILE]
// Runs Oracle-dialect statements through the engine and prints query results as
// tab-separated values under a header line. The login comes from --user or VORKA_USER, its
// password from VORKA_PASSWORD or, asked without echo, from the terminal: never from the
// command line, where any user of the computer reads it. With VORKA_ROLE_PASSWORD set, the
// role VORKA_USER is enabled before the first statement.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

#include "db/db.h"
#include "password_input.h"
#include "script.h"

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
    QCoreApplication app(argc, argv);
    // The output is data: numbers read with a '.' whatever the environment's locale is.
    QLocale::setDefault(QLocale::c());
    QStringList args = app.arguments().mid(1);
    Options options;
    try {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            auto value = [&]() -> QString {
                if (i + 1 >= args.size()) throw db::Error(a + QStringLiteral(" needs a value"));
                return args[++i];
            };
            if (a == QLatin1String("--db"))
                options.directory = value();
            else if (a == QLatin1String("--user"))
                options.user = value();
            else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")))
                throw db::Error(QStringLiteral(
                    "--password is not taken: a command line is seen by every user of the "
                    "computer; set VORKA_PASSWORD or type the password when asked"));
            else if (a == QLatin1String("--bind"))
                options.bindings.push_back(vorkasql::parseBinding(value()));
            else if (a == QLatin1String("--stop-on-error"))
                options.stopOnError = true;
            else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
                std::fputs(kUsage, stdout);
                return 0;
            } else if (a.startsWith(QLatin1String("--")) || !options.file.isEmpty())
                throw db::Error(QStringLiteral("unexpected argument \"%1\"").arg(a));
            else
                options.file = a;
        }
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
