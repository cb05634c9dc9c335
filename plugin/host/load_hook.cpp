// Runs the library's load and unload when the shared object is mapped and unmapped.
// The load may run before the dynamic initialisers of other objects of the library: every
// global the load touches is constant-initialised (constinit) or a function-local static.
#include <cstdio>
#include <exception>

#include "host/library_lifecycle.h"

namespace {

// A failed start cannot fail dlopen: it is logged here and raised by every entry.
__attribute__((constructor)) void onLoad() {
    try {
        host::libraryLoad();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frete_compra: start-up failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "frete_compra: start-up failed\n");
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
