/*
 * Keeps the one application object of the process: it creates a QApplication when the host has
 * none, owns the adopted objects and takes the exceptions of event handlers. handleException()
 * drops a SilentAbort and gives other errors to the installed handler; without a handler, or when
 * the handler itself throws, showDefault() shows a message box and, failing that, writes to
 * stderr.
 */
#include "ui/application.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

#include "ui/abort.h"
#include "ui/form.h"
#include "ui/interaction.h"

namespace ui {
namespace {

Application* current = nullptr;

// QApplication keeps references to argc and argv for its whole life.
int qtArgc = 1;
char qtProgramName[] = "frete_compra";
char* qtArgv[] = {qtProgramName, nullptr};

}  // namespace

Application::Application() {
    if (current) throw std::logic_error("ui::Application already exists");
    // A host that already runs a Qt application keeps its own; ownQtApp_ then stays null and the
    // destructor leaves Qt alone.
    if (!QCoreApplication::instance()) ownQtApp_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    current = this;
}

Application::~Application() {
    // Newest first, as owned components are released.
    for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) {
        if (auto* form = qobject_cast<Form*>(it->data())) form->runDestroyHooks();
        delete it->data();
    }
    owned_.clear();
    mainWindow_.reset();
    current = nullptr;
    if (ownQtApp_) {
        // Windows released with deleteLater() must be gone before the QApplication is, since no
        // event loop will run to delete them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ownQtApp_.reset();
    }
}

Application* Application::instance() {
    return current;
}

QWidget& Application::mainWindow() {
    if (!mainWindow_) {
        mainWindow_ = std::make_unique<QWidget>();
        mainWindow_->setObjectName(QStringLiteral("Application"));
        mainWindow_->setAttribute(Qt::WA_DontShowOnScreen);
        mainWindow_->winId();  // a native window exists from now on, never shown
    }
    return *mainWindow_;
}

void Application::adopt(QObject* object) {
    std::erase_if(owned_, [](const QPointer<QObject>& p) { return p.isNull(); });
    owned_.emplace_back(object);
}

void Application::setExceptionHandler(ExceptionHandler handler) {
    handler_ = std::move(handler);
}

void Application::resetExceptionHandler() {
    handler_ = nullptr;
}

void Application::handleException(QObject* sender, std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        if (!handler_) return showDefault(e);
        try {
            handler_(sender, e);
        } catch (const SilentAbort&) {
        } catch (const std::exception& inner) {
            showDefault(inner);
        } catch (...) {
            showDefault(std::runtime_error("Erro desconhecido"));
        }
    } catch (...) {
        // Wrapped as a std::exception, a thrown int, for example, passes through here once and
        // then takes the branch above.
        handleException(sender, std::make_exception_ptr(std::runtime_error("Erro desconhecido")));
    }
}

void Application::showDefault(const std::exception& error) noexcept {
    try {
        Message box;
        box.type = MessageType::Error;
        box.title = QStringLiteral("Erro");
        box.text = QString::fromUtf8(error.what());
        box.buttons = Button::Ok;
        interaction().message(box);
    } catch (...) {
        std::fprintf(stderr, "%s\n", error.what());
    }
}

QString hostExecutableDir() {
    // Resolves the link to the real program file and drops the last part: "/opt/app/bin/tool"
    // gives "/opt/app/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

}  // namespace ui
