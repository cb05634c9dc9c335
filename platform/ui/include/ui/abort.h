// The silent abort: a handler throws it to stop after having shown its own message.
#pragma once

#include <exception>

namespace ui {

class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// Stops the current handler without any further message.
[[noreturn]] inline void silentAbort() {
    throw SilentAbort();
}

}  // namespace ui
