/*
 * Installs handlers for two signals, remembers the first one caught and passes it to a stop
 * function that may be registered later.
 */
#include "interrupt_signals.h"

#include <signal.h>

#include <atomic>

namespace {

volatile sig_atomic_t caughtSignal = 0;
std::atomic<InterruptEntry> stopEntry{nullptr};
static_assert(std::atomic<InterruptEntry>::is_always_lock_free, "read in a signal handler");

constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction previous[2];

void onSignal(int signal) {
    caughtSignal = signal;
    if (const InterruptEntry stop = stopEntry.load()) stop();
}

}  // namespace

InterruptSignals::InterruptSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
}

InterruptSignals::~InterruptSignals() {
    stopEntry.store(nullptr);
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

void InterruptSignals::forwardTo(InterruptEntry stop) {
    // Stored before caughtSignal is read: a signal arriving in between finds the entry in the
    // handler, and an earlier one is seen by the test below.
    stopEntry.store(stop);
    if (caughtSignal != 0 && stop) stop();
}

int InterruptSignals::caught() {
    return caughtSignal;
}
