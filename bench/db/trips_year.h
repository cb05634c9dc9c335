// What the trips benchmarks share: the year's trips statement streamed through the engine on
// a database alias, timed in wall clock and process CPU, and the benchmarks' main().
#pragma once

#include <time.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "db/db.h"
#include "server/embedded_server.h"

namespace trips_bench {

// The year's bounds as the hand-written queries bind them.
inline constexpr const char* kFirstDay = "2025-01-01 00:00:00";
inline constexpr const char* kLastDay = "2025-12-31 00:00:00";

inline QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// A statement file as its lines.
inline QStringList statementLines(const QString& path) {
    QString text = readFile(path);
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The report's trips statement as its lines.
inline QStringList tripsStatement() {
    return statementLines(QStringLiteral(VORKA_SERVER_STATEMENTS_DIR "/q_relatorio.sql"));
}

// The report's analysis statement (per fleet kind) as its lines.
inline QStringList analysisStatement() {
    return statementLines(QStringLiteral(VORKA_SERVER_STATEMENTS_DIR "/q_resumo.sql"));
}

// The floor: the trips statement's FROM and WHERE selecting the joined columns, without the
// per-row subqueries and functions. A perfect physical design would approach it.
inline QStringList joinsAloneStatement() {
    return statementLines(QStringLiteral(TRIPS_JOINS_FILE));
}

// Enables the role on the database `alias`, as the report's connection does.
inline void enableRole(const QString& alias, const QString& rolePassword) {
    db::Query query;
    query.setDatabaseName(alias);
    query.setSql({QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password")});
    query.paramByName(QStringLiteral("password")).setAsString(rolePassword);
    query.execSQL();
}

struct Run {
    long long rows = 0;
    double seconds = 1e300;     // wall clock, server time included
    double cpuSeconds = 1e300;  // this process's CPU time: steadier on a shared machine
};

// The quicker of two runs of the same rows.
inline Run best(const Run& a, const Run& b) {
    return {b.rows, std::min(a.seconds, b.seconds), std::min(a.cpuSeconds, b.cpuSeconds)};
}

inline double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Prepares `query` for the year 2025, all companies and carriers, on `alias`: the statement
// takes those of the report's parameters it names.
inline void prepareYear(db::Query& query, const QString& alias, const QStringList& statement) {
    query.setDatabaseName(alias);
    query.setUniDirectional(true);
    query.setSql(statement);
    const auto set = [&](const char* name, const auto& assign) {
        if (db::Param* param = query.findParam(QLatin1String(name))) assign(*param);
    };
    set("CODIGO_EMPRESA", [](db::Param& p) { p.setAsFloat(0); });
    set("CODIGO_ENTIDADE", [](db::Param& p) { p.setAsFloat(0); });
    set("DATA_INICIAL",
        [](db::Param& p) { p.setAsDateTime(QDateTime(QDate(2025, 1, 1), QTime(0, 0))); });
    set("DATA_FINAL",
        [](db::Param& p) { p.setAsDateTime(QDateTime(QDate(2025, 12, 31), QTime(0, 0))); });
    set("IMPRIME_RESUMO", [](db::Param& p) { p.setAsString(QStringLiteral("N")); });
    set("QUEBRA_PAGINA", [](db::Param& p) { p.setAsString(QStringLiteral("N")); });
}

// Every row of the year, every value read.
inline Run runThroughEngine(const QString& alias, const QStringList& statement) {
    db::Query query;
    prepareYear(query, alias, statement);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    Run run;
    query.open();
    for (; !query.eof(); query.next()) {
        for (int i = 0; i < query.fieldCount(); ++i) (void)query.field(i).value();
        ++run.rows;
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpuSeconds = processCpuSeconds() - cpuStart;
    return run;
}

// main() of a benchmark: its error, if any, printed under its `name`, and status 1.
inline int benchMain(int argc, char** argv, const char* name,
                     const std::function<int(const QStringList&)>& benchmark) {
    QCoreApplication app(argc, argv);
    server::installEmbeddedServer();
    try {
        return benchmark(app.arguments());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

}  // namespace trips_bench
