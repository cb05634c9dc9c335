// SIGINT and SIGTERM during a headless run. The handler only records the signal and calls the
// plug-in's stop entry, which sets a flag (both async-signal-safe); the run then stops at its
// next page and leaves its target as it was, and the host exits with 128 + the signal number.
// A second signal ends the process at once, as if no handler were there.
#pragma once

#include "host/exports.h"

class InterruptSignals {
public:
    InterruptSignals();   // installs the handlers
    ~InterruptSignals();  // restores the ones before
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    // The plug-in's stop entry, called on a signal from now on (and at once if one came).
    void forwardTo(InterruptEntry stop);
    // The signal caught, 0 while none came.
    static int caught();
};
