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
    s.executed = 0;
    s.failAt = n > 0 ? n : 0;
    s.message = message;
}

int executedStatements() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.executed;
}

bool armed() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.failAt != 0;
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
    s.recording = false;
    s.log.clear();
}

}  // namespace db::faults

namespace db::detail {

void beforeStatement(const QString& text) {
    auto& s = faults::state();
    QString message;
    {
        std::lock_guard lock(s.mutex);
        ++s.executed;
        if (s.recording) s.log << text;
        if (s.failAt == 0 || s.executed != s.failAt) return;
        s.failAt = 0;  // once
        message = s.message;
    }
    throw Error(message);
}

}  // namespace db::detail
