// vorka-sql --db DIR [--user U --password P] [--bind NAME=VALUE]... [--stop-on-error] [FILE]
// Runs Oracle-dialect statements through the engine and prints query results as
// tab-separated values under a header line. The login may also come from VORKA_USER and
// VORKA_PASSWORD, which keeps the password off the command line; with VORKA_ROLE_PASSWORD set,
// the role VORKA_USER is enabled before the first statement.
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

#include "db/db.h"
#include "script.h"

namespace {

const char* const kUsage =
    "usage: vorka-sql --db DIR|URI [--user U --password P] [--bind NAME=VALUE]... "
    "[--stop-on-error] [FILE]\n"
    "  --bind values: date:YYYY-MM-DD is a date, a plain number a number, else text.\n"
    "  Without --user/--password the login is read from VORKA_USER / VORKA_PASSWORD.\n";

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
            else if (a == QLatin1String("--password"))
                options.password = value();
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
    if (options.password.isEmpty()) options.password = qEnvironmentVariable("VORKA_PASSWORD");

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
