// A request from outside the engine (a signal to a headless run) to stop the output in
// progress: generation stops at the next page, and the file devices throw before they replace
// their target, so that the target stays as it was and no temporary file is left.
#pragma once

namespace report {

// Async-signal-safe: one lock-free atomic store.
void requestInterruption() noexcept;
bool interruptionRequested() noexcept;
void clearInterruption() noexcept;

// Throws Error when an interruption was requested.
void throwIfInterrupted();

}  // namespace report
