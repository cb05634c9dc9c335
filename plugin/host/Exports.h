// The plug-in's exported entries, with C linkage, as the host calls them. Errors of DBSync and
// Ex_F_Rel_Frete_Compra leave the entry as C++ exceptions (std::exception) for the host.
#pragma once

#include <cstdint>

#define FRETE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Hands the host's open database connection over; the first and third arguments are ignored.
FRETE_EXPORT void DBSync(std::uintptr_t, std::uintptr_t hostDatabaseHandle, std::uintptr_t);
// Opens a new freight-purchase report window; any non-zero `modal` byte means modal.
FRETE_EXPORT void Ex_F_Rel_Frete_Compra(std::uintptr_t, std::uint8_t modal);
// Releases everything the library created; a second call does nothing.
FRETE_EXPORT void LibExit();
}

// Entry types for hosts that resolve them with dlsym.
using DBSyncEntry = void (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t);
using ExFRelFreteCompraEntry = void (*)(std::uintptr_t, std::uint8_t);
using LibExitEntry = void (*)();
// Shows the report archive at `path` (UTF-8) in the preview window until it is closed; 0 on
// success, else 1 with the reason in `error`. Not one of the host's entries: erp-host's
// --open-archive.
using OpenArchiveEntry = int (*)(const char* path, char* error, int errorSize);
