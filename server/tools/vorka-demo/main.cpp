// vorka-demo --db DIR|URI --receivings N [--seed S] [--year Y]
// Creates a server in DIR, which must not exist or be empty (schemas, the login VORKA_USER with
// VORKA_PASSWORD, the role password VORKA_ROLE_PASSWORD, all from the environment) and fills it
// with demo data. DIR appears only once the server is complete. With a postgresql:// URI (as a
// superuser) it prepares that database as vorka-admin init does and copies in the same data,
// generated into a throwaway embedded server, in one transaction.
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "db/db.h"
#include "demo_generator.h"
#include "postgres_copy.h"
#include "server/admin.h"
#include "server/embedded_server.h"
#include "server/postgres_admin.h"
#include "server/server_files.h"

namespace {

QString requiredEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string("environment variable ") + name + " is not set");
    return value;
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

int run(const QCommandLineParser& parser) {
    bool ok = false;
    const int receivings = parser.value(QStringLiteral("receivings")).toInt(&ok);
    if (!ok) throw std::runtime_error("--receivings needs a number");
    demo::DemoOptions options;
    options.receivings = receivings;
    options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) throw std::runtime_error("--seed needs a number");
    options.year = parser.value(QStringLiteral("year")).toInt(&ok);
    if (!ok || options.year < 1900 || options.year > 2999)
        throw std::runtime_error("--year needs a year");

    const server::Credentials credentials{requiredEnvironment("VORKA_USER"),
                                          requiredEnvironment("VORKA_PASSWORD"),
                                          requiredEnvironment("VORKA_ROLE_PASSWORD")};
    options.accountingUser = credentials.user;
    const QString directory = parser.value(QStringLiteral("db"));

    QElapsedTimer timer;
    timer.start();
    demo::DemoSummary summary;
    const auto fill = [&](const QString& staging) {
        server::ServerFiles files(staging);
        sqlite3* db = files.handle();
        // No journal on disk: the files are thrown away unless the whole run succeeds.
        for (const QString& schema : server::schemaNames()) {
            const QByteArray pragmas =
                QStringLiteral("PRAGMA %1.journal_mode = MEMORY; PRAGMA %1.synchronous = OFF;")
                    .arg(schema)
                    .toUtf8();
            exec(db, pragmas.constData());
        }
        exec(db, "BEGIN");
        try {
            summary = demo::generateDemoData(db, options);
            exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        exec(db, "ANALYZE");
    };
    if (server::postgres::isServerUri(directory)) {
        // The same seed gives the same rows on both servers: generate them into an embedded
        // server and copy them over.
        QTemporaryDir scratch;
        if (!scratch.isValid()) throw std::runtime_error("cannot create a temporary directory");
        const QString staging = scratch.filePath(QStringLiteral("server"));
        server::provisionServer(staging, credentials, server::HashCost::lowest());
        fill(staging);
        server::postgres::Connection connection(directory);
        connection.exec("BEGIN");
        server::postgres::prepareDatabase(connection, credentials);
        if (!connection.query("SELECT 1 FROM vorka_fis.empresa LIMIT 1").empty())
            throw std::runtime_error(
                qPrintable(QStringLiteral("%1 already holds data")
                               .arg(server::postgres::uriForDisplay(directory))));
        demo::copyToPostgres(staging, connection);
        connection.exec("COMMIT");
        server::postgres::vacuumAnalyze(connection);
    } else {
        // Built beside DIR and moved into place when whole: an interrupted run leaves no server.
        server::createServer(directory, credentials, fill);
    }

    std::printf(
        "Demo server %s: %lld companies, %lld carriers, %lld farmers, %lld properties, %lld "
        "orders, %lld receivings (%lld attached), %lld items, %lld invoices, %lld account "
        "entries in %.1f s\n",
        qPrintable(server::postgres::isServerUri(directory)
                       ? server::postgres::uriForDisplay(directory)
                       : directory),
        summary.companies, summary.carriers, summary.farmers, summary.properties, summary.orders,
        summary.receivings, summary.attachedReceivings, summary.items, summary.invoices,
        summary.entries, double(timer.elapsed()) / 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The server's files are for its owner alone.
    ::umask(077);
    server::installEmbeddedServer();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a demo server with deterministic data. Reads VORKA_USER, VORKA_PASSWORD and "
        "VORKA_ROLE_PASSWORD from the environment; only their hashes are stored."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Server directory or postgresql:// URI."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("receivings"),
                      QStringLiteral("Number of receivings (1 to 1000000)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                      QStringLiteral("S"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("year"),
                      QStringLiteral("Year of the slaughter dates (default 2025)."),
                      QStringLiteral("Y"), QStringLiteral("2025")});
    parser.process(app);
    if (!parser.isSet(QStringLiteral("db")) || !parser.isSet(QStringLiteral("receivings"))) {
        std::fprintf(stderr, "vorka-demo: --db and --receivings are required\n");
        return 2;
    }
    try {
        return run(parser);
    } catch (const db::Error& error) {
        std::fprintf(stderr, "vorka-demo: %s\n", qPrintable(error.message()));
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorka-demo: %s\n", error.what());
        return 1;
    }
}
