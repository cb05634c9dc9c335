// Runs the library's load and unload when the shared object is mapped and unmapped.
#include <cstdio>
#include <exception>

#include "host/LibraryLifecycle.h"

namespace {

__attribute__((constructor)) void onLoad() {
    try {
        host::libraryLoad();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frete_compra: start-up failed: %s\n", error.what());
    }
}

__attribute__((destructor)) void onUnload() {
    try {
        host::libraryUnload();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frete_compra: unload failed: %s\n", error.what());
    }
}

}  // namespace
