// The report engine's one exception type.
#pragma once

#include <QString>
#include <stdexcept>

namespace report {

// Failures of the engine and its devices, with a message for the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

}  // namespace report
