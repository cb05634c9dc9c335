// Resident memory over 200 host cycles of the plug-in (load, DBSync, the headless report run,
// a modal and a modeless report window closed by the host, LibExit, unload) in one process,
// as the soak test runs them. The baseline is the same process at cycle 20, once every cache
// and pool has filled: the ratio of cycle 200 to it is held to 1.05 (exit status 1 above it).
// Usage: soak_memory_bench [CYCLES]
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <exception>

#include "db/db.h"
#include "db/statement_splitter.h"
#include "plugin_cycle.h"
#include "server/admin.h"
#include "server/embedded_server.h"

namespace {

// Also the print interval: run() prints cycle 1 and then each multiple of 20, so 200 cycles give
// 11 lines after the one for cycle 0. A run shorter than this leaves the baseline at 0 and yields
// no ratio.
constexpr int kBaselineCycle = 20;
constexpr double kLimit = 1.05;

// The second field of statm is the resident set in pages, scaled here to KiB: with 4096-byte
// pages, 2500 pages give 10000. An unreadable file gives 0, which run() treats as having no
// baseline.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Runs one statement with at most one bound parameter; an empty name binds nothing. An int variant
// is bound as an integer and any other type through its string form, so pass numbers as int. The
// database name must match the db::Database in run(), which has to be attached first.
void exec(const QString& sql, const QString& name = {}, const QVariant& value = {}) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Bench_Host"));
    query.setSql({sql});
    if (!name.isEmpty()) {
        if (value.typeId() == QMetaType::Int)
            query.paramByName(name).setAsInteger(value.toInt());
        else
            query.paramByName(name).setAsString(value.toString());
    }
    query.execSQL();
}

// Returns 0 when the ratio is within kLimit or there is no ratio, and 1 above it. Failures leave
// as exceptions, which main turns into 2.
int run(int cycles) {
    // A throwaway server with the small freight month; its passwords are made for this run.
    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("servidor"));
    const server::Credentials login{QStringLiteral("BENCH"), QUuid::createUuid().toString(),
                                    QUuid::createUuid().toString()};
    server::provisionServer(server, login, server::HashCost::lowest());
    const db::Handle handle = db::Session::defaultSession().open(db::ParamList(QStringList{
        "SERVER NAME=" + server, "USER NAME=" + login.user, "PASSWORD=" + login.password}));
    // Declared outside the block because the block's end must destroy the cycle and then the
    // Database, both using the handle, before the handle is closed below.
    int status = 0;
    {
        db::Database host(QStringLiteral("Bench_Host"));
        host.attach(handle);
        // Role, NLS settings and company belong to the session, so they are set before the fixture
        // statements run through the same handle.
        exec(QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password"),
             QStringLiteral("password"), login.rolePassword);
        exec(QStringLiteral("BEGIN VORKA.SET_NLS_PARAMETERS; END;"));
        exec(QStringLiteral("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:e); END;"), QStringLiteral("e"), 1);
        for (const char* script :
             {"/tests/support/freight_fixture.sql", "/tests/plugin/reports/freight_month.sql"}) {
            QFile fixture(QStringLiteral(FRETE_SOURCE_DIR) + QLatin1String(script));
            if (!fixture.open(QIODevice::ReadOnly)) throw std::runtime_error("no freight fixture");
            for (const auto& statement : db::splitStatements(QString::fromUtf8(fixture.readAll())))
                exec(statement.text);
        }

        // marchToPdf receives a raw pointer into this array. Declared before the cycle, it is
        // destroyed after it, so the pointer stays valid for all runs.
        const QByteArray pdf = dir.filePath(QStringLiteral("relatorio.pdf")).toUtf8();
        testsupport::PluginCycle cycle;
        cycle.pluginPath = QStringLiteral(FRETE_PLUGIN_PATH);
        cycle.hostHandle = handle;
        // Writes five rows, with n_value numbering them from 1 (SERVER NAME) to 5 (DEFAULT
        // COMPANY). The captures are references, so server and login must outlive the cycle.
        cycle.writeHandOver = [&] {
            int position = 0;
            for (const auto& [name, value] : {std::pair{"SERVER NAME", server},
                                              {"USER NAME", login.user},
                                              {"PASSWORD", login.password},
                                              {"LANGUAGE", QStringLiteral("1")},
                                              {"DEFAULT COMPANY", QStringLiteral("1")}}) {
                db::Query query;
                query.setDatabaseName(QStringLiteral("Bench_Host"));
                query.setSql(
                    {QStringLiteral("insert into vorka.vorka_session (name, c_value, "
                                    "n_value) values (:n, :v, :p)")});
                query.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("*BDE*") + name);
                query.paramByName(QStringLiteral("v")).setAsString(value);
                query.paramByName(QStringLiteral("p")).setAsInteger(++position);
                query.execSQL();
            }
        };
        cycle.request = testsupport::PluginCycle::marchToPdf(pdf.constData());

        long baseline = 0;
        std::printf("cycle  RSS KiB\n");
        std::printf("%5d  %7ld (before the first load)\n", 0, residentKiB());
        for (int n = 1; n <= cycles; ++n) {
            cycle.run();
            // Sampled after the cycle has returned, as the final figure is, so both sides of the
            // ratio are taken at the same point of a cycle.
            if (n == kBaselineCycle) baseline = residentKiB();
            if (n == 1 || n % kBaselineCycle == 0) std::printf("%5d  %7ld\n", n, residentKiB());
        }
        const long last = residentKiB();
        if (baseline <= 0) {
            std::printf("fewer than %d cycles: no ratio\n", kBaselineCycle);
        } else {
            // With a baseline of 100000 KiB, a last reading of 105000 still passes and 106000
            // gives 1.06 and status 1.
            const double ratio = double(last) / double(baseline);
            std::printf("RSS at cycle %d / cycle %d: %ld / %ld KiB = %.4f (limit %.2f): %s\n",
                        cycles, kBaselineCycle, last, baseline, ratio, kLimit,
                        ratio <= kLimit ? "within" : "EXCEEDED");
            status = ratio <= kLimit ? 0 : 1;
        }
    }
    db::Session::defaultSession().close(handle);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    server::installEmbeddedServer();
    // Qt chooses its platform plug-in while QApplication is constructed, so the variable must be
    // set before that; offscreen lets the windows open without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the host's application, as erp-host runs one
    // atoi gives 0 for text that is not a number, so such an argument ends in the usage message,
    // like 0 or a negative count.
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
    if (cycles < 1) {
        std::fprintf(stderr, "usage: soak_memory_bench [CYCLES]\n");
        return 2;
    }
    try {
        return run(cycles);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soak_memory_bench: %s\n", error.what());
        return 2;
    }
}
