/*
 * Reads a new password from the standard input and hands it back only once it has passed the
 * checks. On a terminal, readNewPassword prompts on stderr and calls readLine twice inside the
 * life of one EchoOff object; on a pipe or file it calls readLine once, without a prompt. Failures
 * leave as std::runtime_error, and stack unwinding restores the terminal on the way out.
 */
#include "password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace admin {
namespace {

// Echo off on the terminal for as long as the object lives.
class EchoOff {
public:
    EchoOff() {
        // When the settings can't be read, active_ stays false and the destructor leaves the
        // terminal alone.
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before this point, so stray keystrokes don't become
        // part of the password.
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    // A copy would restore the saved settings a second time, at the end of its own life.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// One line of the standard input without its line end; the buffer is wiped after use.
QString readLine() {
    std::string line;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';) {
        // The one byte beyond the limit leaves room for a '\r': 1024 bytes followed by "\r\n" are
        // stored as 1025 and shrink to 1024 below.
        if (line.size() >= std::size_t(kMaxPasswordBytes) + 1) continue;  // drain, then refuse
        line.push_back(char(c));
    }
    // An empty line that ends in '\n' passes here and is refused by readNewPassword; a last line
    // without '\n' is accepted.
    if (line.empty() && std::feof(stdin))
        throw std::runtime_error("no password on the standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool tooLong = line.size() > std::size_t(kMaxPasswordBytes);
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    std::memset(line.data(), 0, line.size());
    if (tooLong)
        throw std::runtime_error("the password is longer than " +
                                 std::to_string(kMaxPasswordBytes) + " bytes");
    return text;
}

}  // namespace

QString readNewPassword(const QString& what) {
    QString password;
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "New %s: ", qPrintable(what));
        std::fflush(stderr);
        // The inner scope ends before the comparison, so echo is back on when a mismatch is
        // reported.
        QString again;
        {
            EchoOff quiet;
            password = readLine();
            std::fprintf(stderr, "\nRepeat the %s: ", qPrintable(what));
            std::fflush(stderr);
            again = readLine();
        }
        std::fprintf(stderr, "\n");
        if (again != password) throw std::runtime_error("the two entries differ");
    } else {
        password = readLine();
    }
    if (password.isEmpty()) throw std::runtime_error("the password is empty");
    return password;
}

}  // namespace admin
