#include "host/library_lifecycle.h"

#include <QtGlobal>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/DataModule_Library.h"
#include "errors/U_Erro.h"
#include "host/module_list.h"
#include "host/print_dialog_hook.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "text/format.h"
#include "ui/application.h"
#include "ui/component_pack.h"

namespace host {
namespace {

constinit std::vector<LibraryModule> startedModules;
constinit bool released = false;
// Why the last load failed; empty after a successful one.
constinit std::string startupFailure;

// Takes the reference, clears the global, then destroys the object.
template <typename T>
void freeGlobal(QPointer<T>& global) {
    T* object = global.data();
    global.clear();
    delete object;
}

}  // namespace

void libraryLoad() {
    libraryLoad(libraryStartup);
}

void libraryLoad(const std::function<void()>& startup) {
    released = false;
    startupFailure.clear();
    try {
        for (const LibraryModule& module : libraryModules()) {
            if (module.initialize) module.initialize();
            startedModules.push_back(module);
        }
        startup();
    } catch (...) {
        // Without its instances no entry can work: they raise this failure instead, and
        // nothing half-built waits for LibExit.
        try {
            throw;
        } catch (const std::exception& error) {
            startupFailure = error.what();
        } catch (...) {
            startupFailure = "erro desconhecido";
        }
        if (startupFailure.empty()) startupFailure = "erro desconhecido";
        try {
            releaseLibrary();
        } catch (...) {
        }
        throw;
    }
}

void libraryStartup() {
    ui::ComponentPack::instance().startLibrary();
    auto& app = *ui::Application::instance();
    F_PesquisaGlobal = app.create<TF_PesquisaGlobal>();
    F_PesquisaGlobal2 = app.create<TF_PesquisaGlobal2>();
    F_PesquisaGlobal5 = app.create<TF_PesquisaGlobal5>();
    F_Erro = app.create<TF_Erro>();
    DataModule_Library = app.create<TDataModule_Library>();
    text::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    installPrintDialogHook();
}

void releaseLibrary() {
    removePrintDialogHook();
    freeGlobal(F_PesquisaGlobal);
    freeGlobal(F_PesquisaGlobal2);
    freeGlobal(F_PesquisaGlobal5);
    freeGlobal(F_Erro);
    freeGlobal(DataModule_Library);
    ui::ComponentPack::instance().endLibrary();
    released = true;
}

void libraryUnload() {
    if (ui::ComponentPack::instance().cleanupPending()) {
        // The pack refuses to unload with clean-ups pending; the code is going away anyway,
        // so release now rather than leave objects whose code is unmapped.
        qWarning("frete_compra: unloaded without LibExit; releasing now");
        releaseLibrary();
    }
    while (!startedModules.empty()) {
        const LibraryModule module = startedModules.back();
        startedModules.pop_back();
        if (module.finalize) module.finalize();
    }
}

void requireLoaded() {
    if (!startupFailure.empty())
        throw std::runtime_error("A inicialização da biblioteca frete_compra falhou: " +
                                 startupFailure);
    if (!ui::Application::instance())
        throw std::runtime_error("A biblioteca frete_compra não foi inicializada.");
    if (released)
        throw std::runtime_error("A biblioteca frete_compra já foi liberada por LibExit.");
}

}  // namespace host
