// Lifetime of the grid/editor component pack inside a library: its modules register deferred
// start-ups and clean-ups; the library starts them explicitly and must end them before unload.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ui {

class ComponentPack {
public:
    static ComponentPack& instance();

    // Registers a module whose start-up waits for startLibrary().
    void registerModule(const QString& name, std::function<void()> startup,
                        std::function<void()> cleanup);
    // Runs the pending start-ups in registration order.
    void startLibrary();
    // Runs the clean-ups of the started modules, the last registered first. A second call
    // finds nothing pending and does nothing.
    void endLibrary();
    bool cleanupPending() const { return !started_.empty(); }
    QStringList startedModules() const;

private:
    struct Module {
        QString name;
        std::function<void()> startup;
        std::function<void()> cleanup;
    };
    std::vector<Module> pending_;
    std::vector<Module> started_;
};

}  // namespace ui
