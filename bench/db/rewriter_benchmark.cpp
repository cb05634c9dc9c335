// The rewriter's time per statement, for both targets, against the rewriter of the baseline
// commit (REWRITER_BASELINE) built into the same program: the report's five statements and a
// set of everyday dialect statements, each timed in turns with the baseline, best of several
// rounds. A ratio above 1 means the current rewriter is slower on that statement.
// usage: bench_rewriter
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "db/db.h"
#include "rewriter.h"

// The baseline's own header, its namespace renamed as its sources are.
#define dialect dialect_baseline
#include REWRITER_BASELINE_HEADER
#undef dialect

namespace {

const QStringList kParameterless = {QStringLiteral("VORKA_FIS.PKG_EMPRESA.GET_EMPRESA")};

const char* const kDialectStatements[] = {
    "SELECT COUNT(*) FROM APP.MOVIMENTO WHERE NOME < 10 AND ID = 3",
    "SELECT ID, (SELECT NOME FROM APP.EMPRESA E WHERE E.ID = M.ID) FROM APP.MOVIMENTO M",
    "SELECT SUM(VALOR), AVG(VALOR) FROM APP.MOVIMENTO WHERE DATA >= TRUNC(SYSDATE) - 30",
    "SELECT DECODE(TIPO, 'A', 1, 'B', 2, 0) + NVL(VALOR, 0) * 2 || ' x' FROM APP.MOVIMENTO",
    "SELECT TO_CHAR(DATA, 'DD/MM/YYYY'), TRIM(LEADING '0' FROM CODIGO) FROM APP.MOVIMENTO "
    "WHERE TO_DATE(:P_DATA, 'DD/MM/YYYY') < DATA ORDER BY NOME DESC FETCH FIRST 10 ROWS ONLY",
};

double nanosPerCall(const std::function<void()>& call) {
    constexpr int kCalls = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i) call();
    return double(timer.nsecsElapsed()) / kCalls;
}

struct Timing {
    double current = 1e300, baseline = 1e300;
};

template <typename CurrentTarget, typename BaselineTarget>
Timing time(const QString& sql, CurrentTarget current, BaselineTarget baseline) {
    Timing best;
    for (int round = 0; round < 100; ++round) {
        best.current =
            std::min(best.current, nanosPerCall([&] {
                         (void)db::dialect::rewriteStatement(sql, kParameterless, current);
                     }));
        best.baseline = std::min(best.baseline, nanosPerCall([&] {
                                     (void)db::dialect_baseline::rewriteStatement(
                                         sql, kParameterless, baseline);
                                 }));
    }
    return best;
}

}  // namespace

int main() {
    std::vector<std::pair<QString, QString>> statements;  // name, text
    const QDir dir(QStringLiteral(VORKA_SERVER_STATEMENTS_DIR));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            statements.push_back({name, QString::fromUtf8(f.readAll())});
    }
    int n = 0;
    for (const char* sql : kDialectStatements)
        statements.push_back({QStringLiteral("dialect_%1").arg(++n), QString::fromUtf8(sql)});

    std::printf("rewriter per statement against %s (ns; ratio = current / baseline)\n",
                REWRITER_BASELINE);
    std::printf("%-16s %10s %10s %6s   %10s %10s %6s\n", "statement", "sqlite", "baseline", "ratio",
                "postgres", "baseline", "ratio");
    double logSum = 0;
    int count = 0;
    for (const auto& [name, sql] : statements) {
        const Timing s =
            time(sql, db::dialect::Target::Sqlite, db::dialect_baseline::Target::Sqlite);
        const Timing p =
            time(sql, db::dialect::Target::Postgres, db::dialect_baseline::Target::Postgres);
        std::printf("%-16s %10.0f %10.0f %6.2f   %10.0f %10.0f %6.2f\n", qPrintable(name),
                    s.current, s.baseline, s.current / s.baseline, p.current, p.baseline,
                    p.current / p.baseline);
        logSum += std::log(s.current / s.baseline) + std::log(p.current / p.baseline);
        count += 2;
    }
    std::printf("geometric mean of the ratios: %.2f\n", std::exp(logSum / count));
    return 0;
}
