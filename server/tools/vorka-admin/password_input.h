// Reading a new password from the standard input, never from the command line: asked twice
// without echo on a terminal, else the first line of the input.
#pragma once

#include <QString>

namespace admin {

// Throws std::runtime_error when the input ends first, the two entries differ, the password
// is empty or longer than kMaxPasswordBytes. `what` names the password in the prompt.
QString readNewPassword(const QString& what);

inline constexpr int kMaxPasswordBytes = 1024;

}  // namespace admin
