/*
 * Makes a chosen statement fail, or runs an action just before it, and can log statement texts.
 * The functions in db::faults write one process-wide State; db::detail::beforeStatement counts
 * each call against it under the same mutex and fires when the count matches. Query::Impl::run
 * calls that hook just before it executes a statement.
 */
#include "db/fault_injection.h"

#include <mutex>

#include "db/db.h"
#include "fault_hook.h"

namespace db::faults {

namespace {
struct State {
    std::mutex mutex;
    int executed = 0;
    int failAt = 0;  // 0: disarmed
    QString message;
    int actAt = 0;  // 0: no action
    std::function<void()> action;
    bool recording = false;
    QStringList log;
};

State& state() {
    static State s;
    return s;
}
}  // namespace

void failStatement(int n, const QString& message) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Arming either trigger restarts the count they share, so after failStatement(2) the first
    // statement passes and the second throws.
    s.executed = 0;
    s.failAt = n > 0 ? n : 0;
    s.message = message;
}

void beforeStatement(int n, std::function<void()> action) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.executed = 0;
    // An empty action disarms just as n <= 0 does.
    s.actAt = n > 0 && action ? n : 0;
    s.action = std::move(action);
}

int executedStatements() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.executed;
}

bool armed() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.failAt != 0 || s.actAt != 0;
}

void recordStatements(bool on) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.recording = on;
}

QStringList statementLog() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.log;
}

void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.executed = 0;
    s.failAt = 0;
    s.message.clear();
    s.actAt = 0;
    s.action = nullptr;
    s.recording = false;
    s.log.clear();
}

}  // namespace db::faults

namespace db::detail {

void beforeStatement(const QString& text) {
    auto& s = faults::state();
    bool fail = false;
    QString message;
    std::function<void()> action;
    {
        std::lock_guard lock(s.mutex);
        ++s.executed;
        if (s.recording) s.log << text;
        // The action is moved out here and run after the mutex is released, so it may run
        // statements or call these functions itself without deadlock.
        if (s.actAt != 0 && s.executed == s.actAt) {
            s.actAt = 0;  // once
            action = std::move(s.action);
            s.action = nullptr;
        }
        // Both triggers may match the same statement; the action then runs first and the error
        // follows.
        if (s.failAt != 0 && s.executed == s.failAt) {
            s.failAt = 0;  // once
            fail = true;
            message = s.message;
        }
    }
    if (action) action();  // outside the lock
    if (fail) throw Error(message);
}

}  // namespace db::detail
