/*
 * Holds modules in registration order until startLibrary() runs their startups, then keeps them as
 * started so that endLibrary() can clean up in reverse order.
 */
#include "ui/component_pack.h"

namespace ui {

ComponentPack& ComponentPack::instance() {
    static ComponentPack pack;
    return pack;
}

void ComponentPack::registerModule(const QString& name, std::function<void()> startup,
                                   std::function<void()> cleanup) {
    pending_.push_back({name, std::move(startup), std::move(cleanup)});
}

void ComponentPack::startLibrary() {
    // Taken out first, so a module registered by a running startup waits for the next
    // startLibrary().
    auto modules = std::move(pending_);
    pending_.clear();
    for (Module& module : modules) {
        if (module.startup) module.startup();
        started_.push_back(std::move(module));
    }
}

void ComponentPack::endLibrary() {
    while (!started_.empty()) {
        Module module = std::move(started_.back());
        // Removed before its cleanup runs, so a cleanup that throws is not run twice.
        started_.pop_back();
        if (module.cleanup) module.cleanup();
    }
}

QStringList ComponentPack::startedModules() const {
    QStringList names;
    for (const Module& module : started_) names << module.name;
    return names;
}

}  // namespace ui
