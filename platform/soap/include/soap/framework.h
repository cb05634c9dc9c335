#pragma once
// The framework's two global registries of the library. Both exist between startFramework()
// and stopFramework(); the service contracts register with them while the library loads.

#include "soap/invokable_registry.h"
#include "soap/remotable_type_registry.h"

namespace soap {

// Creates both registries (the type registry pre-filled with the built-in XML types).
// Calling it again while they exist does nothing.
void startFramework();
// Destroys both registries and everything registered with them.
void stopFramework();

// The registries, or nullptr before startFramework() and after stopFramework().
InvokableRegistry* invRegistry();
RemotableTypeRegistry* remTypeRegistry();

}  // namespace soap
