// Time from dlopen to its return for the plug-in (every module start-up and the library's
// start-up included) against an empty shared library built the same way, and the resident
// memory the load adds. The plug-in's cycle also runs LibExit and dlclose, outside the timing.
// Times are the loading thread's CPU time: the machine is shared, wall time is noise. The
// engine and Qt are already loaded by this host, as by erp-host.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <QApplication>
#include <QFile>
#include <ctime>

#include "db/db.h"
#include "host/exports.h"

namespace {

double emptyMeanSeconds = 0;

long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One timed dlopen per iteration; returns the mean seconds and the RSS the first load added.
template <typename AfterLoad>
double measureLoads(benchmark::State& state, const char* path, AfterLoad afterLoad,
                    long& firstLoadKiB) {
    double total = 0;
    long iterations = 0;
    firstLoadKiB = -1;
    for (auto _ : state) {
        const long before = residentKiB();
        const double start = threadCpuSeconds();
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        const double seconds = threadCpuSeconds() - start;
        if (!library) {
            state.SkipWithError(dlerror());
            break;
        }
        if (firstLoadKiB < 0) firstLoadKiB = residentKiB() - before;
        state.SetIterationTime(seconds);
        total += seconds;
        ++iterations;
        afterLoad(library);
        dlclose(library);
    }
    return iterations ? total / iterations : 0;
}

void EmptyLibraryLoad(benchmark::State& state) {
    long firstLoadKiB = 0;
    emptyMeanSeconds = measureLoads(
        state, FRETE_EMPTY_PATH, [](void*) {}, firstLoadKiB);
    state.counters["rss_first_load_KiB"] = double(firstLoadKiB);
}

void PluginLoad(benchmark::State& state) {
    long firstLoadKiB = 0;
    const double mean = measureLoads(
        state, FRETE_PLUGIN_PATH,
        [](void* library) { reinterpret_cast<LibExitEntry>(dlsym(library, "LibExit"))(); },
        firstLoadKiB);
    state.counters["rss_first_load_KiB"] = double(firstLoadKiB);
    if (emptyMeanSeconds > 0) state.counters["ratio_vs_empty"] = mean / emptyMeanSeconds;
}

BENCHMARK(EmptyLibraryLoad)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(PluginLoad)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the host's application, as erp-host runs one
    db::Session::defaultSession();  // the host's engine, loaded before the plug-in
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
