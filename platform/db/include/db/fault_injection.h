// Test-only switch of the engine: makes a chosen statement fail with a server error, counts
// the statements executed and records their text. Every statement of every session and driver
// passes through it (Query's open and ExecSQL), including those of a loaded plug-in, since the
// engine is one shared library. Built only with the CMake option FRETE_FAULT_INJECTION (on with
// the test suite): a release engine has neither these functions nor the hook, so only targets
// built under that option may include this header.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db::faults {

// The server error that a failed statement raises unless a message is given.
inline constexpr char kDefaultMessage[] = "ORA-03113: end-of-file on communication channel";

// The `n`th statement executed from now on (1-based) fails once, before it reaches the
// driver, with db::Error(`message`). The count restarts here; n <= 0 disarms.
void failStatement(int n, const QString& message = QString::fromLatin1(kDefaultMessage));

// `action` runs once, just before the `n`th statement executed from now on reaches the driver
// (a server going down in the middle of a run); the statement then runs as usual, and an error
// the action throws fails it. The count restarts here; n <= 0 disarms.
void beforeStatement(int n, std::function<void()> action);

// Statements executed since the last reset() or failStatement(), the failing one included.
int executedStatements();

// True while a failure or an action is armed and has not yet fired.
bool armed();

// Keeps the text of every executed statement from now on (statementLog), until reset().
void recordStatements(bool on);
QStringList statementLog();

// Disarms, stops recording, clears the log and the count.
void reset();

}  // namespace db::faults
