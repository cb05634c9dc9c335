// The plug-in loaded with dlopen and its entries resolved with dlsym.
#pragma once

#include <QString>

#include "host/exports.h"

class PluginLibrary {
public:
    // Loads the library (its start-up runs now); throws std::runtime_error with dlerror's text.
    explicit PluginLibrary(const QString& path);
    // Unloads it; LibExit must have been called.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    DBSyncEntry DBSync = nullptr;
    ExFRelFreteCompraEntry Ex_F_Rel_Frete_Compra = nullptr;
    LibExitEntry LibExit = nullptr;
    // Optional: the headless report run.
    ExARelFreteCompraEntry Ex_A_Rel_Frete_Compra = nullptr;
    // Optional: the registry dump of the service contracts.
    void (*DumpRegistry)(int fd) = nullptr;
    // Optional: a saved report archive shown in the preview window.
    OpenArchiveEntry OpenArchive = nullptr;
    ScreenshotsEntry Screenshots = nullptr;
    ConvertArchiveEntry ConvertArchive = nullptr;  // --open-archive with --pdf or --xlsx
    InterruptEntry Interrupt = nullptr;            // stops a headless run on a signal

private:
    void* handle_ = nullptr;
};
