#pragma once
// The contract modules' start-up and shut-down, in the order the library's load must run them.

#include <vector>

namespace startup {

struct Module {
    const char* name;
    void (*initialize)();
    void (*finalize)();  // nullptr when the module has no shut-down work
};

// The SOAP framework's own start (registries created, built-in types registered) first, then
// the twelve service modules in registration order, then the JSON field lists. Run initialize
// in this order at load and finalize in reverse order at unload.
const std::vector<Module>& contractModules();

}  // namespace startup
