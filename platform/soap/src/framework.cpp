#include "soap/framework.h"

#include <memory>

namespace soap {

namespace {
// Plain pointers: the registries' lifetime is the framework's start and stop, never static
// destruction order.
InvokableRegistry* gInvokable = nullptr;
RemotableTypeRegistry* gTypes = nullptr;
}  // namespace

void startFramework() {
    if (gInvokable) return;
    auto invokable = std::make_unique<InvokableRegistry>();
    auto types = std::make_unique<RemotableTypeRegistry>();
    gInvokable = invokable.release();
    gTypes = types.release();
}

void stopFramework() {
    delete gTypes;
    gTypes = nullptr;
    delete gInvokable;
    gInvokable = nullptr;
}

InvokableRegistry* invRegistry() {
    return gInvokable;
}
RemotableTypeRegistry* remTypeRegistry() {
    return gTypes;
}

}  // namespace soap
