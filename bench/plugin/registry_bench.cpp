// Cost of the contract modules' start-up (SOAP registrations and JSON field lists), measured in
// process against the framework's own start (empty registries with the built-in types) in the
// same run: time per module, the ratio of the whole start-up to the baseline, and the heap and
// resident memory the registrations add.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "module_startup.h"
#include "soap/framework.h"

namespace {

using Clock = std::chrono::steady_clock;

void loadAll() {
    for (const auto& m : startup::contractModules()) m.initialize();
}

void unloadAll() {
    const auto& modules = startup::contractModules();
    for (auto it = modules.rbegin(); it != modules.rend(); ++it)
        if (it->finalize) it->finalize();
}

void BM_FrameworkStartOnly(benchmark::State& state) {
    for (auto _ : state) {
        soap::startFramework();
        soap::stopFramework();
    }
}
BENCHMARK(BM_FrameworkStartOnly);

void BM_AllContractModules(benchmark::State& state) {
    for (auto _ : state) {
        loadAll();
        unloadAll();
    }
}
BENCHMARK(BM_AllContractModules);

double medianMicros(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

long residentKiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Median start-up time of each module over `runs` complete loads.
void reportPerModule(int runs) {
    const auto& modules = startup::contractModules();
    std::vector<std::vector<double>> perModule(modules.size());
    std::vector<double> total, baseline;
    for (int r = 0; r < runs; ++r) {
        auto b0 = Clock::now();
        soap::startFramework();
        soap::stopFramework();
        baseline.push_back(std::chrono::duration<double, std::micro>(Clock::now() - b0).count());

        auto t0 = Clock::now();
        for (std::size_t i = 0; i < modules.size(); ++i) {
            auto m0 = Clock::now();
            modules[i].initialize();
            perModule[i].push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - m0).count());
        }
        total.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        unloadAll();
    }
    std::printf("\nContract start-up, median of %d loads:\n", runs);
    for (std::size_t i = 0; i < modules.size(); ++i)
        std::printf("  %-24s %9.1f us\n", modules[i].name, medianMicros(perModule[i]));
    const double all = medianMicros(total), base = medianMicros(baseline);
    std::printf("  %-24s %9.1f us  (%.1f x the framework's own start, %.1f us)\n", "all", all,
                all / base, base);
}

void reportMemory() {
    soap::startFramework();
    const auto heapBase = mallinfo2().uordblks;
    soap::stopFramework();
    const long rssBefore = residentKiB();
    const auto heapBefore = mallinfo2().uordblks;
    loadAll();
    const auto heapAfter = mallinfo2().uordblks;
    const long rssAfter = residentKiB();
    unloadAll();
    std::printf(
        "Memory added by all registrations and field lists: heap %.1f KiB "
        "(framework alone %.1f KiB), resident %ld KiB\n",
        (heapAfter - heapBefore) / 1024.0, (heapBase - heapBefore) / 1024.0, rssAfter - rssBefore);
}

}  // namespace

int main(int argc, char** argv) {
    // Memory first, while the descriptor tables have not been touched yet.
    reportMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportPerModule(51);
    return 0;
}
