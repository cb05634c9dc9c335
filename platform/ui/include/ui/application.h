// The library's application object: owner of the library-wide instances and of the windows the
// library creates, holder of the hidden main window and of the replaceable exception handler.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QApplication;

namespace ui {

class Application {
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

    // Creates a Qt application of its own when the process runs none yet.
    Application();
    // Destroys every owned object still alive, newest first, then its own Qt application.
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* instance();

    bool ownsQtApplication() const { return ownQtApp_ != nullptr; }

    // The hidden main window, created on the first call and kept afterwards.
    QWidget& mainWindow();
    bool hasMainWindow() const { return mainWindow_ != nullptr; }

    // Takes ownership of `object`: it is deleted with the application object unless it is
    // deleted earlier by someone else.
    void adopt(QObject* object);
    // The form factory: creates an object (a window, a data module) owned by the application.
    // A window's create hook runs here, once the most-derived constructor has finished.
    template <typename T, typename... Args>
    T* create(Args&&... args) {
        auto* object = new T(std::forward<Args>(args)...);
        adopt(object);
        if constexpr (requires { object->runCreateHooks(); }) object->runCreateHooks();
        return object;
    }

    // Exception handler called for every error that leaves an event handler. The default
    // shows a message box with the error's own message.
    void setExceptionHandler(ExceptionHandler handler);
    void resetExceptionHandler();
    bool hasCustomExceptionHandler() const { return static_cast<bool>(handler_); }

    // Routes one caught error; never throws. A silent abort is ignored; an error thrown by the
    // installed handler itself is shown by the default message box.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;

    // The framework's default presentation of an error.
    static void showDefault(const std::exception& error) noexcept;

private:
    std::unique_ptr<QApplication> ownQtApp_;
    std::unique_ptr<QWidget> mainWindow_;
    std::vector<QPointer<QObject>> owned_;
    ExceptionHandler handler_;
};

// Folder of the process's program file (the host's executable, never a loaded library).
QString hostExecutableDir();

}  // namespace ui
