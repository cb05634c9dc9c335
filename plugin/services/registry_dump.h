#pragma once
// Text listing of everything registered with the SOAP framework's registries.

#include <string>

namespace services {

// Every interface, action, option, operation, parameter, type, member and member attribute in
// registration order, one tab-separated line each, first column naming the kind. Empty when the
// framework is not running.
std::string registryListing();

// Writes registryListing() to a file descriptor; errors writing are ignored.
void dumpRegistry(int fd) noexcept;

}  // namespace services
