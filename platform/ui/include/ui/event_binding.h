// The one way handlers are connected: each runs inside try/catch and anything thrown goes to
// the application object's exception handler, so no exception ever crosses the Qt event loop.
#pragma once

#include <QObject>
#include <type_traits>
#include <utility>

namespace ui {

// Hands the exception being handled to the application object (or, without one, to the
// default message box). Call only from a catch block.
void routeCurrentException(QObject* sender) noexcept;

// Runs `body` as an event handler of `sender`.
template <typename Body>
void guarded(QObject* sender, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        routeCurrentException(sender);
    }
}

namespace detail {
// The handler with the signal's arguments when it takes them, else without. A function of its
// own: clang 14 compiles both branches of this choice when it sits in a lambda in a lambda.
template <typename Handler, typename... Args>
void callHandler(Handler& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<Handler&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}
}  // namespace detail

// Connects `signal` of `sender` to `handler` within the lifetime of `context`. The handler
// takes the signal's arguments or none.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connect(Sender* sender, Signal signal, const QObject* context,
                                Handler handler) {
    return QObject::connect(
        sender, signal, context, [sender, handler = std::move(handler)](auto&&... args) mutable {
            guarded(sender,
                    [&] { detail::callHandler(handler, std::forward<decltype(args)>(args)...); });
        });
}

}  // namespace ui
