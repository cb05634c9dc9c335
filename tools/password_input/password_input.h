// Passwords read from the standard input, never from the command line: without echo on a
// terminal, else the first line of the input. The terminal's echo comes back however the
// prompt ends, also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program there.
#pragma once

#include <QString>

namespace password_input {

inline constexpr int kMaxPasswordBytes = 1024;

// A password to log in with, asked once as "`prompt`: ". Throws std::runtime_error when the
// input ends first, or the password is empty or longer than kMaxPasswordBytes.
QString readPassword(const QString& prompt);

// A new password, asked twice on a terminal; `what` names it in the prompt. Throws as
// readPassword does, and when the two entries differ.
QString readNewPassword(const QString& what);

}  // namespace password_input
