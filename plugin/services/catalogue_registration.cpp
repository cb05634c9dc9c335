/*
 * Feeds a module's constant tables to the SOAP framework's two registries. registerCatalogue
 * fetches both registries first, then hands the interfaces and their operations to one and the
 * type steps to the other. Calls are made in table order, and registryListing shows that order, so
 * reordering a table or a loop changes the listing.
 */
#include <stdexcept>
#include <string>

#include "catalogue.h"
#include "soap/framework.h"

namespace services {

namespace {

void registerInterfaces(soap::InvokableRegistry& registry, const ModuleCatalogue& c) {
    for (std::uint16_t i = 0; i < c.interfaceCount; ++i) {
        const InterfaceContract& intf = c.interfaces[i];
        registry.registerInterface(*intf.type, intf.ns, intf.encoding, "", "");
        registry.registerDefaultSOAPAction(*intf.type, intf.defaultAction);
        if (intf.documentStyle) registry.registerInvokeOptions(*intf.type, soap::ioDocument);
    }
    // A second pass, so that all interfaces of the module are registered before the first
    // operation. With interfaces A and B the order is A, B, operations of A, operations of B. An
    // interface with detailCount 0 adds nothing here, and its details pointer is not read.
    for (std::uint16_t i = 0; i < c.interfaceCount; ++i) {
        const InterfaceContract& intf = c.interfaces[i];
        for (std::uint16_t o = 0; o < intf.detailCount; ++o) {
            const OperationDetail& op = intf.details[o];
            registry.registerMethodInfo(*intf.type, op.name, "", op.returnAttributes,
                                        op.returnFlags);
            for (std::uint16_t p = 0; p < op.paramCount; ++p)
                registry.registerParamInfo(*intf.type, op.name, op.params[p].name, "",
                                           op.params[p].attributes, op.params[p].flags);
        }
    }
}

// A class is registered with its XML name as external name when that differs from its own name.
const char* externalName(const soap::TypeInfo& t) {
    // The string_view makes this a comparison of characters; two plain pointers would compare
    // addresses.
    return std::string_view(t.name) == t.xmlName ? "" : t.xmlName;
}

void registerTypes(soap::RemotableTypeRegistry& registry, const ModuleCatalogue& c) {
    for (std::uint16_t i = 0; i < c.stepCount; ++i) {
        const TypeStep& step = c.steps[i];
        // Dereferenced for every kind, so each step needs a type; member and attributes are read
        // only for PropName.
        const soap::TypeInfo& t = *step.type;
        switch (step.kind) {
            case StepKind::XSInfo:
                registry.registerXSInfo(t, t.ns, t.name, externalName(t));
                break;
            case StepKind::XSClass:
                registry.registerXSClass(t, t.ns, t.name, externalName(t));
                break;
            case StepKind::PropName:
                registry.registerExternalPropName(t, step.member, step.attributes);
                break;
        }
    }
}

}  // namespace

void registerCatalogue(const ModuleCatalogue& catalogue) {
    soap::InvokableRegistry* invokable = soap::invRegistry();
    soap::RemotableTypeRegistry* types = soap::remTypeRegistry();
    // Checked before anything is registered, so this failure leaves neither registry half filled.
    if (!invokable || !types)
        throw std::logic_error(std::string("SOAP framework not started before ") + catalogue.name);
    registerInterfaces(*invokable, catalogue);
    registerTypes(*types, catalogue);
}

}  // namespace services
