// bench_trips [--db DIR] [--receivings N] [--runs R] [--only engine|sqlite|joins]   (--db:
// VORKA_USER, VORKA_PASSWORD and VORKA_ROLE_PASSWORD log in; --only runs that statement alone,
// for a profiler, and prints no ratio)
// Streams every row of the report's trips statement over a whole year and all companies,
// through the engine (Oracle-dialect text, rewritten by the driver, server functions) and, as
// the baseline measured in the same run, hand-written for SQLite over the same files, and the
// floor: the statement's joins alone through the engine.
// Without --db a temporary server with N (default 100000) demo receivings is generated.
#include <sqlite3.h>
#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "db/db.h"
#include "db/sqlite_handles.h"
#include "demo_generator.h"
#include "server/admin.h"
#include "server/server_files.h"
#include "trips_year.h"

namespace {

using trips_bench::best;
using trips_bench::processCpuSeconds;
using trips_bench::readFile;
using trips_bench::Run;

// Times the hand-written query. Preparing it happens before the clocks start, so a run covers
// binding, stepping and reading the values; runThroughEngine, in contrast, counts the opening of
// its query.
Run runOnSqlite(sqlite3* db, const QByteArray& sql, const QByteArray& user) {
    db::sqlite::StatementPtr owner;
    if (db::sqlite::prepareStatement(db, sql.constData(), -1, 0, owner) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_stmt* statement = owner.get();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    // These are the values prepareYear assigns by name. Here they go by position, so the order has
    // to follow the parameter numbering in TRIPS_SQLITE_FILE.
    sqlite3_bind_double(statement, 1, 0);
    sqlite3_bind_double(statement, 2, 0);
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text. The bytes must
    // therefore outlive the stepping: the day constants last for the whole program, and `user`
    // belongs to the caller.
    sqlite3_bind_text(statement, 3, trips_bench::kFirstDay, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 4, trips_bench::kLastDay, -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 5, "N", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 6, "N", -1, SQLITE_STATIC);
    sqlite3_bind_text(statement, 7, user.constData(), int(user.size()), SQLITE_STATIC);
    Run run;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // Reading the values matches the field reads in runThroughEngine, so both sides pay
            // for fetching columns and not just for stepping. Numbers are read as double, and a
            // NULL comes back as 0.0.
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                (void)sqlite3_column_text(statement, i);
            else
                (void)sqlite3_column_double(statement, i);
        }
        ++run.rows;
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpuSeconds = processCpuSeconds() - cpuStart;
    return run;
}

// Prepares the server files, opens one engine connection and one plain SQLite handle on them, then
// times the statements in turns. Errors leave as exceptions, which benchMain turns into status 1.
int benchmark(const QStringList& args) {
    QString directory, only;
    int receivings = 100000, runs = 3;
    // Options come in pairs after the program name, and a last option without a value is ignored:
    // with `--runs` alone args.size() is 2, 1 + 1 < 2 fails and runs stays 3.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            directory = args[i + 1];
        else if (args[i] == QLatin1String("--receivings"))
            receivings = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
    }
    const auto timed = [&](const char* name) {
        return only.isEmpty() || only == QLatin1String(name);
    };

    // Declared at function level because the directory is removed when this object is destroyed.
    // The database and file handles are declared later, so they are destroyed before it.
    std::optional<QTemporaryDir> temporary;
    server::Credentials credentials{qEnvironmentVariable("VORKA_USER"),
                                    qEnvironmentVariable("VORKA_PASSWORD"),
                                    qEnvironmentVariable("VORKA_ROLE_PASSWORD")};
    if (directory.isEmpty()) {
        temporary.emplace();
        directory = temporary->path();
        credentials = {QStringLiteral("BENCH"), QStringLiteral("bench-only-password"),
                       QStringLiteral("BENCHROLEPASSWORD")};
        // Password hashing does not enter the results, since login and role are done before the
        // first timed run.
        server::provisionServer(directory, credentials, server::HashCost::lowest());
        server::ServerFiles files(directory);
        demo::DemoOptions options;
        options.receivings = receivings;
        QElapsedTimer timer;
        timer.start();
        // A single transaction around the generator spares SQLite a commit per insert. ANALYZE
        // follows the COMMIT so that the planner's statistics describe the full tables, and its
        // time is part of the printed generation time.
        sqlite3_exec(files.handle(), "BEGIN", nullptr, nullptr, nullptr);
        demo::generateDemoData(files.handle(), options);
        sqlite3_exec(files.handle(), "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
        std::printf("generated %d demo receivings in %.2f s\n", receivings,
                    double(timer.elapsed()) / 1000);
    }

    db::Database database(QStringLiteral("Bench_Data"));
    database.setParams(db::ParamList({QStringLiteral("SERVER NAME=") + directory,
                                      QStringLiteral("USER NAME=") + credentials.user,
                                      QStringLiteral("PASSWORD=") + credentials.password}));
    database.open();
    // The role belongs to the session, so it is enabled after open() and before the first
    // statement runs.
    trips_bench::enableRole(QStringLiteral("Bench_Data"), credentials.rolePassword);
    const QStringList engineStatement = trips_bench::tripsStatement();
    const QStringList joinsStatement = trips_bench::joinsAloneStatement();
    const QByteArray sqliteStatement = readFile(QStringLiteral(TRIPS_SQLITE_FILE)).toUtf8();
    server::ServerFiles files(directory);
    // The engine's per-schema settings, so that the ratio measures the engine and not them.
    for (const QString& schema : server::schemaNames()) {
        const QByteArray pragmas =
            QStringLiteral("PRAGMA %1.mmap_size=268435456; PRAGMA %1.cache_size=-16384;")
                .arg(schema)
                .toUtf8();
        sqlite3_exec(files.handle(), pragmas.constData(), nullptr, nullptr, nullptr);
    }

    Run engine, baseline, joins;
    for (int r = 0; r < runs; ++r) {  // interleaved, best of each
        // Taking turns spreads a slow spell of the machine over the three statements. best() takes
        // the wall and CPU minima separately: 2.0 s with 1.8 s CPU and 1.9 s with 1.85 s CPU give
        // 1.9 and 1.8.
        if (timed("engine"))
            engine = best(engine, trips_bench::runThroughEngine(QStringLiteral("Bench_Data"),
                                                                engineStatement));
        if (timed("sqlite"))
            baseline = best(baseline, runOnSqlite(files.handle(), sqliteStatement,
                                                  credentials.user.toUpper().toUtf8()));
        if (timed("joins"))
            joins = best(
                joins, trips_bench::runThroughEngine(QStringLiteral("Bench_Data"), joinsStatement));
    }
    database.close();
    if (!only.isEmpty()) {
        // With --only the other results still hold their initial 1e300 s and 0 rows, so this
        // branch returns before the ratios and the row comparison.
        const Run& run = only == QLatin1String("sqlite")  ? baseline
                         : only == QLatin1String("joins") ? joins
                                                          : engine;
        std::printf("%s alone: %lld rows in %.3f s (CPU %.3f s)\n", qPrintable(only), run.rows,
                    run.seconds, run.cpuSeconds);
        return 0;
    }

    std::printf("trips of 2025, all companies and carriers (best of %d runs)\n", runs);
    const std::pair<const char*, Run> results[] = {{"engine (Oracle dialect)", engine},
                                                   {"SQLite by hand", baseline},
                                                   {"joins alone (engine)", joins}};
    for (const auto& [name, run] : results)
        std::printf("  %-24s %lld rows in %.3f s (CPU %.3f s), %.0f rows/s\n", name, run.rows,
                    run.seconds, run.cpuSeconds, double(run.rows) / run.seconds);
    // The targets are only printed; exceeding one leaves the exit status unchanged. An engine time
    // of 1.05 s against 1.00 s by hand gives 1.05, which still meets this one.
    std::printf("  ratio engine / SQLite:   %.2f wall, %.2f CPU (target <= 1.05)\n",
                engine.seconds / baseline.seconds, engine.cpuSeconds / baseline.cpuSeconds);
    std::printf("  ratio engine / joins alone: %.2f wall, %.2f CPU (target <= 2.5)\n",
                engine.seconds / joins.seconds, engine.cpuSeconds / joins.cpuSeconds);
    std::printf("  ratio SQLite by hand / joins alone: %.2f wall, %.2f CPU\n",
                baseline.seconds / joins.seconds, baseline.cpuSeconds / joins.cpuSeconds);
    // The ratios mean something only if the three statements delivered the same number of rows, so
    // a difference is the one measured result that yields status 1.
    if (engine.rows != baseline.rows || engine.rows != joins.rows) {
        std::printf("  row counts differ!\n");
        return 1;
    }
    return 0;
}

}  // namespace

// benchMain creates the application object and installs the embedded server before it calls
// benchmark, which relies on both.
int main(int argc, char** argv) {
    return trips_bench::benchMain(argc, argv, "bench_trips", benchmark);
}
