/*
 * Builds the ordered list of start-up and clean-up steps that the library's load and unload walk
 * through, and owns the application object that the first step creates.
 */
#include "host/module_list.h"

#include <memory>

#include "i18n/localizer.h"
#include "services/module_startup.h"
#include "ui/application.h"
#include "ui/component_pack.h"

namespace host {
namespace {

// Constant-initialised, so no later dynamic initialiser can touch it once the load has filled it.
constinit std::unique_ptr<ui::Application> application;

}  // namespace

std::vector<LibraryModule> libraryModules() {
    std::vector<LibraryModule> modules{
        {"Application", [] { application = std::make_unique<ui::Application>(); },
         [] { application.reset(); }},
        {"Localizer",
         [] {
             ui::ComponentPack::instance().registerModule(QStringLiteral("Localizer"),
                                                          i18n::Localizer::loadBuiltInTexts,
                                                          i18n::Localizer::unloadBuiltInTexts);
         },
         nullptr},
    };
    // Appended last, so at unload, which runs backwards, their clean-ups come before the
    // application object is destroyed.
    for (const startup::Module& module : startup::contractModules())
        modules.push_back({module.name, module.initialize, module.finalize});
    return modules;
}

}  // namespace host
