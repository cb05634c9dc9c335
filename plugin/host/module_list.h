// The one explicit list of module start-ups run while the library loads, in their order.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host {

struct LibraryModule {
    std::string name;
    std::function<void()> initialize;  // may be empty
    std::function<void()> finalize;    // may be empty; run in reverse order at unload
};

// Our platform units first (application object, component pack modules), then the contract
// modules (SOAP framework, service modules, JSON field lists) in their order.
std::vector<LibraryModule> libraryModules();

}  // namespace host
