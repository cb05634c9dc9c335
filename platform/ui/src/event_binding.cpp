/*
 * Routes the exception being handled to the application, or without one to a default message,
 * SilentAbort staying silent; call it from a catch block, since the bare throw needs a current
 * exception.
 */
#include "ui/event_binding.h"

#include <stdexcept>

#include "ui/abort.h"
#include "ui/application.h"

namespace ui {

void routeCurrentException(QObject* sender) noexcept {
    if (auto* app = Application::instance())
        return app->handleException(sender, std::current_exception());
    try {
        throw;
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        Application::showDefault(e);
    } catch (...) {
        Application::showDefault(std::runtime_error("Erro desconhecido"));
    }
}

}  // namespace ui
