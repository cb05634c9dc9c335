#include "password_input.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace password_input {
namespace {

// The signals that end a program at a prompt by default: each puts the terminal back first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = int(sizeof kEndingSignals / sizeof kEndingSignals[0]);

// What the handler needs; written only while no handler is installed.
termios savedTerminal{};
struct sigaction previousActions[kSignalCount];

// Restores the terminal and the signal's earlier disposition, then delivers the signal again:
// the program ends as it would have, with its echo back. Only async-signal-safe calls.
void restoreAndReraise(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    (void)!write(STDERR_FILENO, "\n", 1);
    for (int i = 0; i < kSignalCount; ++i)
        if (kEndingSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    raise(signal);  // pending until this handler returns, then acted on
}

// Echo off on the terminal for as long as the object lives.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
        struct sigaction action {};
        action.sa_handler = restoreAndReraise;
        sigemptyset(&action.sa_mask);
        for (int signal : kEndingSignals) sigaddset(&action.sa_mask, signal);
        for (int i = 0; i < kSignalCount; ++i) {
            sigaction(kEndingSignals[i], nullptr, &previousActions[i]);
            // An ignored signal stays ignored (a run under nohup).
            if (previousActions[i].sa_handler != SIG_IGN)
                sigaction(kEndingSignals[i], &action, nullptr);
        }
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        if (!active_) restoreSignals();
    }
    ~EchoOff() {
        if (!active_) return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        restoreSignals();
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    static void restoreSignals() {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kEndingSignals[i], &previousActions[i], nullptr);
    }
    bool active_ = false;
};

// One line of the standard input without its line end; the buffer is wiped after use.
QString readLine() {
    std::string line;
    for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';) {
        if (line.size() >= std::size_t(kMaxPasswordBytes) + 1) continue;  // drain, then refuse
        line.push_back(char(c));
    }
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

QString nonEmpty(const QString& password) {
    if (password.isEmpty()) throw std::runtime_error("the password is empty");
    return password;
}

void prompt(const QString& text) {
    std::fprintf(stderr, "%s: ", qPrintable(text));
    std::fflush(stderr);
}

}  // namespace

QString readPassword(const QString& text) {
    if (!isatty(STDIN_FILENO)) return nonEmpty(readLine());
    QString password;
    {
        EchoOff quiet;  // before the prompt: nothing typed after it shows
        prompt(text);
        password = readLine();
    }
    std::fprintf(stderr, "\n");
    return nonEmpty(password);
}

QString readNewPassword(const QString& what) {
    if (!isatty(STDIN_FILENO)) return nonEmpty(readLine());
    QString password, again;
    {
        EchoOff quiet;
        prompt(QStringLiteral("New %1").arg(what));
        password = readLine();
        std::fprintf(stderr, "\n");
        prompt(QStringLiteral("Repeat the %1").arg(what));
        again = readLine();
    }
    std::fprintf(stderr, "\n");
    if (again != password) throw std::runtime_error("the two entries differ");
    return nonEmpty(password);
}

}  // namespace password_input
