// bench_trips_postgres [--pg URI] [--receivings N] [--runs R]
// Streams every row of the report's trips statement over a whole year and all companies on
// PostgreSQL through the engine (Oracle-dialect text, rewritten by the driver), against the
// same statement on the embedded server over the same demo rows and against the query written
// by hand for PostgreSQL (trips_postgres.sql, libpq in single-row mode), all in one run; the
// analysis statement and the floor (the trips statement's joins alone) on both servers too.
// --pg names an empty database as its superuser; without it a throwaway cluster is started.
#include <libpq-fe.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "db/db.h"
#include "demo_generator.h"
#include "postgres_copy.h"
#include "server/admin.h"
#include "server/postgres_admin.h"
#include "server/server_files.h"
#include "trips_year.h"

namespace {

using trips_bench::best;
using trips_bench::readFile;
using trips_bench::Run;
using trips_bench::runThroughEngine;

// The hand-written query, prepared once, every value of every row read as text.
Run runByHand(PGconn* conn) {
    // The parameters in text form, in the order $1 to $6 of the prepared query. The null lengths
    // and formats passed below tell libpq that they are all text.
    const char* values[] = {"0", "0", trips_bench::kFirstDay, trips_bench::kLastDay, "N", "N"};
    QElapsedTimer timer;
    timer.start();
    Run run;
    // Only sends the request. The name must match the statement that benchmark() prepared on this
    // same connection.
    if (!PQsendQueryPrepared(conn, "trips", 6, values, nullptr, nullptr, 0))
        throw std::runtime_error(PQerrorMessage(conn));
    // Must come right after sending and before the first PQgetResult. Without it libpq would
    // collect the whole result in memory before handing over the first row.
    PQsetSingleRowMode(conn);
    // PQgetResult has to be called until it returns null, or the connection would not accept the
    // next run's query. Three rows arrive as three PGRES_SINGLE_TUPLE results, then an empty
    // PGRES_TUPLES_OK that is not counted, then null.
    while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            for (int i = 0; i < PQnfields(r); ++i) (void)PQgetvalue(r, 0, i);
            ++run.rows;
        } else if (status != PGRES_TUPLES_OK) {
            // The message is owned by the result, so it is copied before PQclear frees it.
            const std::string error = PQresultErrorMessage(r);
            PQclear(r);
            throw std::runtime_error(error);
        }
        PQclear(r);
    }
    // cpuSeconds keeps its initial 1e300. The query's work is done in the PostgreSQL server's
    // process, which this process's CPU clock does not see, so this benchmark prints wall time
    // only.
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

QString clusterScript() {
    return QStringLiteral(FRETE_SOURCE_DIR "/scripts/pg-cluster");
}

// Fills both servers with the same rows, logs the engine in to each, prepares the hand-written
// query on a third connection, and then times seven statement and server pairs in turns.
int benchmark(const QStringList& args) {
    QString uri;
    int receivings = 100000, runs = 3;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--pg"))
            uri = args[i + 1];
        else if (args[i] == QLatin1String("--receivings"))
            receivings = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    // Stays empty when --pg is given, and so decides at the end whether there is a cluster to
    // stop.
    QString clusterDir;
    if (uri.isEmpty()) {
        // The process id keeps simultaneous runs apart: process 4242 uses
        // /tmp/frete-bench-pg-4242.
        clusterDir = QStringLiteral("/tmp/frete-bench-pg-%1").arg(::getpid());
        QProcess start;
        start.start(QStringLiteral("bash"), {clusterScript(), QStringLiteral("start"), clusterDir,
                                             QString::number(::getpid())});
        // Waits at most 120000 ms, that is two minutes.
        start.waitForFinished(120000);
        if (start.exitCode() != 0) throw std::runtime_error("cannot start a PostgreSQL cluster");
        // A new database has to be created from a connection to an existing one, here `postgres`,
        // and outside a transaction block. As the host is an absolute path, libpq connects through
        // the Unix socket in that directory.
        server::postgres::Connection(
            QStringLiteral("postgresql:///postgres?host=%1&user=postgres").arg(clusterDir))
            .exec("CREATE DATABASE bench");
        uri = QStringLiteral("postgresql:///bench?host=%1&user=postgres").arg(clusterDir);
    }

    // The same demo rows on both servers: generated into an embedded server, copied over.
    QTemporaryDir scratch;
    // This embedded server has two uses: it is the source of the copy to PostgreSQL and later the
    // embedded side of the measurement, so `scratch` must last until the function ends.
    const QString staging = scratch.filePath(QStringLiteral("server"));
    const server::Credentials credentials{QStringLiteral("BENCH"),
                                          QStringLiteral("bench-only-password"),
                                          QStringLiteral("BENCHROLEPASSWORD")};
    server::provisionServer(staging, credentials, server::HashCost::lowest());
    {
        // The block ends this handle's life before copyToPostgres reads the directory. The COMMIT
        // matters too, as another connection sees only committed rows.
        server::ServerFiles files(staging);
        demo::DemoOptions options;
        options.receivings = receivings;
        sqlite3_exec(files.handle(), "BEGIN", nullptr, nullptr, nullptr);
        demo::generateDemoData(files.handle(), options);
        sqlite3_exec(files.handle(), "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
    }
    {
        server::postgres::Connection admin(uri);
        // Preparing the database comes before copying, because the rows need their tables, and
        // both share one transaction.
        admin.exec("BEGIN");
        server::postgres::prepareDatabase(admin, credentials);
        demo::copyToPostgres(staging, admin);
        admin.exec("COMMIT");
        // PostgreSQL refuses VACUUM inside a transaction block, hence its place after COMMIT. It
        // gives the planner fresh statistics, as ANALYZE does on the embedded side.
        server::postgres::vacuumAnalyze(admin);
    }
    std::printf("%d demo receivings on both servers\n", receivings);

    // The server name is a PostgreSQL URI for one database and a directory for the other. The rest
    // of the login is the same, since both servers were set up with the same credentials.
    const auto login = [&](const QString& serverName) {
        return db::ParamList({QStringLiteral("SERVER NAME=") + serverName,
                              QStringLiteral("USER NAME=") + credentials.user,
                              QStringLiteral("PASSWORD=") + credentials.password});
    };
    db::Database postgres(QStringLiteral("Bench_Postgres"));
    postgres.setParams(login(uri));
    postgres.open();
    db::Database embedded(QStringLiteral("Bench_Embedded"));
    embedded.setParams(login(staging));
    embedded.open();
    trips_bench::enableRole(QStringLiteral("Bench_Postgres"), credentials.rolePassword);
    trips_bench::enableRole(QStringLiteral("Bench_Embedded"), credentials.rolePassword);

    // The hand-written query's connection is set up as the driver's, the role enabled.
    server::postgres::Connection hand(uri, credentials.user, credentials.password);
    // Naming pg_catalog explicitly takes away its default first place, so a function in `oracle`
    // wins over a built-in with the same signature. The path must be set before PQprepare, which
    // resolves the names.
    hand.exec("SET search_path = oracle, pg_catalog, public");
    {
        const QByteArray role = credentials.rolePassword.toUtf8();
        // `values` only points into `role`, which therefore has to live until PQexecParams
        // returns.
        const char* values[] = {role.constData()};
        PGresult* r = PQexecParams(hand.handle(), "CALL vorka.set_role('VORKA_USER', $1)", 1,
                                   nullptr, values, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        if (!ok) throw std::runtime_error(error);
    }
    const QByteArray handSql = readFile(QStringLiteral(TRIPS_POSTGRES_FILE)).toUtf8();
    // Prepared once, outside the timed runs. Passing 0 and null for the parameter types leaves the
    // server to infer them from the query.
    PGresult* prepared = PQprepare(hand.handle(), "trips", handSql.constData(), 0, nullptr);
    const bool preparedOk = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    const std::string prepareError = PQresultErrorMessage(prepared);
    PQclear(prepared);
    if (!preparedOk) throw std::runtime_error(prepareError);

    const QStringList statement = trips_bench::tripsStatement();
    const QStringList analysis = trips_bench::analysisStatement();
    const QStringList joins = trips_bench::joinsAloneStatement();
    const QString pg = QStringLiteral("Bench_Postgres"), embed = QStringLiteral("Bench_Embedded");

    Run onPostgres, onEmbedded, byHand, analysisPostgres, analysisEmbedded, joinsPostgres,
        joinsEmbedded;
    for (int r = 0; r < runs; ++r) {  // interleaved, best of each
        // The two runs on PostgreSQL that form the first ratio stand next to each other, so they
        // meet similar conditions. The engine's time includes opening its query anew in each
        // round, while the hand-written one is already prepared.
        onPostgres = best(onPostgres, runThroughEngine(pg, statement));
        byHand = best(byHand, runByHand(hand.handle()));
        onEmbedded = best(onEmbedded, runThroughEngine(embed, statement));
        analysisPostgres = best(analysisPostgres, runThroughEngine(pg, analysis));
        analysisEmbedded = best(analysisEmbedded, runThroughEngine(embed, analysis));
        joinsPostgres = best(joinsPostgres, runThroughEngine(pg, joins));
        joinsEmbedded = best(joinsEmbedded, runThroughEngine(embed, joins));
    }
    postgres.close();
    embedded.close();
    // Only a cluster started above is stopped; a database given with --pg is left running.
    // execute() waits for the script to finish.
    if (!clusterDir.isEmpty())
        QProcess::execute(QStringLiteral("bash"),
                          {clusterScript(), QStringLiteral("stop"), clusterDir});

    std::printf("trips of 2025, all companies and carriers (best of %d runs)\n", runs);
    const std::pair<const char*, Run> results[] = {
        {"engine on PostgreSQL", onPostgres},       {"PostgreSQL by hand", byHand},
        {"engine on embedded", onEmbedded},         {"analysis on PostgreSQL", analysisPostgres},
        {"analysis on embedded", analysisEmbedded}, {"joins alone, PostgreSQL", joinsPostgres},
        {"joins alone, embedded", joinsEmbedded}};
    for (const auto& [name, run] : results)
        std::printf("  %-24s %lld rows in %.3f s, %.0f rows/s\n", name, run.rows, run.seconds,
                    double(run.rows) / run.seconds);
    std::printf("  ratio engine / by hand on PostgreSQL: %.2f (target <= 1.2)\n",
                onPostgres.seconds / byHand.seconds);
    // Below 1 PostgreSQL is the faster one: 0.9 s against 1.0 s embedded gives 0.90.
    std::printf("  ratio PostgreSQL / embedded (engine): %.2f (target <= 1.0)\n",
                onPostgres.seconds / onEmbedded.seconds);
    std::printf("  ratio PostgreSQL / embedded, analysis: %.2f (target <= 1.2)\n",
                analysisPostgres.seconds / analysisEmbedded.seconds);
    // Each server is compared with its own floor, which shows what the subqueries and functions
    // per row cost there, whatever the speed of its joins.
    std::printf("  ratio trips / joins alone: PostgreSQL %.2f, embedded %.2f (target <= 2.5)\n",
                onPostgres.seconds / joinsPostgres.seconds,
                onEmbedded.seconds / joinsEmbedded.seconds);
    // The trips statement and its joins must agree in row count on both servers and with the query
    // by hand. The analysis returns a different set of rows, so its two runs are compared only
    // with each other.
    if (onPostgres.rows != byHand.rows || onPostgres.rows != onEmbedded.rows ||
        onPostgres.rows != joinsPostgres.rows || onEmbedded.rows != joinsEmbedded.rows ||
        analysisPostgres.rows != analysisEmbedded.rows) {
        std::printf("  row counts differ!\n");
        return 1;
    }
    return 0;
}

}  // namespace

// The embedded server that benchMain installs is needed here as well, for the `Bench_Embedded`
// side.
int main(int argc, char** argv) {
    return trips_bench::benchMain(argc, argv, "bench_trips_postgres", benchmark);
}
