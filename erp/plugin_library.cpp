/*
 * Loads the library and fills the public function pointers by symbol name. Three entries are
 * required, and a missing one makes construction throw; the others stay null, so test them before
 * calling. The pointers are valid only while the object lives.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <QFile>
#include <stdexcept>
#include <string>

namespace {

template <typename Entry>
Entry resolve(void* handle, const char* name, bool required = true) {
    auto* symbol = dlsym(handle, name);
    if (!symbol && required)
        throw std::runtime_error(std::string("Plug-in entry missing: ") + name);
    return reinterpret_cast<Entry>(symbol);
}

}  // namespace

PluginLibrary::PluginLibrary(const QString& path) {
    // RTLD_NOW binds undefined functions here, so an unresolved one fails the load instead of a
    // later call.
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    try {
        DBSync = resolve<DBSyncEntry>(handle_, "DBSync");
        Ex_F_Rel_Frete_Compra = resolve<ExFRelFreteCompraEntry>(handle_, "Ex_F_Rel_Frete_Compra");
        LibExit = resolve<LibExitEntry>(handle_, "LibExit");
        Ex_A_Rel_Frete_Compra =
            resolve<ExARelFreteCompraEntry>(handle_, "Ex_A_Rel_Frete_Compra", false);
        DumpRegistry = resolve<void (*)(int)>(handle_, "FreteCompra_DumpRegistry", false);
        OpenArchive = resolve<OpenArchiveEntry>(handle_, "FreteCompra_OpenArchive", false);
        Screenshots = resolve<ScreenshotsEntry>(handle_, "FreteCompra_Screenshots", false);
        ConvertArchive = resolve<ConvertArchiveEntry>(handle_, "FreteCompra_ConvertArchive", false);
        Interrupt = resolve<InterruptEntry>(handle_, "FreteCompra_Interrupt", false);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is released here.
        dlclose(handle_);
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}
