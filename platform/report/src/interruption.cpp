/*
 * Keeps one process-wide flag that asks running work to stop; it stays set until it is cleared, so
 * throwing does not reset it.
 */
#include "report/interruption.h"

#include <atomic>

#include "report/error.h"

namespace report {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void requestInterruption() noexcept {
    // The flag publishes no other data, so relaxed order is enough.
    requested.store(true, std::memory_order_relaxed);
}

bool interruptionRequested() noexcept {
    return requested.load(std::memory_order_relaxed);
}

void clearInterruption() noexcept {
    requested.store(false, std::memory_order_relaxed);
}

void throwIfInterrupted() {
    if (interruptionRequested()) throw Error(QStringLiteral("Interrupted: nothing was written"));
}

}  // namespace report
