/*
 * Collects what is registered about invokable interfaces and answers lookups by name.
 * registerInterface creates an entry; the default action, invoke options and operation details
 * then attach to it, and parameter details attach to an operation already described. Calls out of
 * that order throw std::logic_error. Registration calls find their entry by the address of the
 * InterfaceType, while find goes by its name. Sequence numbers from a common counter record the
 * order of registrations.
 */
#include "soap/invokable_registry.h"

#include <stdexcept>

namespace soap {

// RemotableTypeRegistry draws from the same counter, so entries of both registries can be put in
// one order. The first call returns 1, and stopping and restarting the framework does not reset
// the count.
std::uint64_t nextRegistrationSequence() {
    static std::uint64_t sequence = 0;
    return ++sequence;
}

const ParamDetail* MethodDetail::param(std::string_view paramName) const {
    for (const auto& p : params)
        if (p.name == paramName) return &p;
    return nullptr;
}

bool InterfaceEntry::isDocumentStyle() const {
    for (const auto& [option, seq] : options)
        if (option == ioDocument) return true;
    return false;
}

const MethodDetail* InterfaceEntry::method(std::string_view operation) const {
    for (const auto& m : methods)
        if (m.name == operation) return &m;
    return nullptr;
}

// Fills the operation name into a copy of the default action: "urn:calc#%operationName%" with
// "Add" gives "urn:calc#Add". An action without the token comes back unchanged.
std::string InterfaceEntry::soapAction(std::string_view operation) const {
    static constexpr std::string_view kToken = "%operationName%";
    std::string action = defaultAction;
    // The search resumes behind the inserted name. Resuming at the same place would loop forever
    // if an operation name contained the token itself.
    for (auto pos = action.find(kToken); pos != std::string::npos;
         pos = action.find(kToken, pos + operation.size()))
        action.replace(pos, kToken.size(), operation);
    return action;
}

void InvokableRegistry::registerInterface(const InterfaceType& type, std::string_view ns,
                                          std::string_view encoding, std::string_view documentation,
                                          std::string_view externalName) {
    // Names must be unique because find returns the first match. The entry keeps the address of
    // the descriptor, which therefore has to outlive the registry.
    if (find(type.name))
        throw std::logic_error(std::string("interface registered twice: ") + type.name);
    interfaces_.push_back(InterfaceEntry{&type, std::string(ns), std::string(encoding),
                                         std::string(documentation), std::string(externalName),
                                         nextRegistrationSequence()});
}

// Compares addresses, so a second descriptor with the same name does not count as registered.
InterfaceEntry& InvokableRegistry::entryFor(const InterfaceType& type) {
    for (auto& e : interfaces_)
        if (e.type == &type) return e;
    throw std::logic_error(std::string("interface not registered: ") + type.name);
}

// A repeated call replaces both the action and its sequence number, whereas invoke options
// accumulate.
void InvokableRegistry::registerDefaultSOAPAction(const InterfaceType& type,
                                                  std::string_view action) {
    auto& e = entryFor(type);
    e.hasDefaultAction = true;
    e.defaultAction = action;
    e.actionSequence = nextRegistrationSequence();
}

void InvokableRegistry::registerInvokeOptions(const InterfaceType& type, InvokeOption option) {
    entryFor(type).options.emplace_back(option, nextRegistrationSequence());
}

void InvokableRegistry::registerMethodInfo(const InterfaceType& type, std::string_view operation,
                                           std::string_view externalName,
                                           std::string_view returnAttributes,
                                           std::uint8_t returnFlags) {
    auto& e = entryFor(type);
    bool known = false;
    for (std::uint16_t i = 0; i < type.operationCount && !known; ++i)
        known = operation == type.operations[i].name;
    if (!known)
        throw std::logic_error(std::string("unknown operation ") + std::string(operation) + " of " +
                               type.name);
    e.methods.push_back(MethodDetail{std::string(operation),
                                     std::string(externalName),
                                     std::string(returnAttributes),
                                     returnFlags,
                                     nextRegistrationSequence(),
                                     {}});
}

void InvokableRegistry::registerParamInfo(const InterfaceType& type, std::string_view operation,
                                          std::string_view param, std::string_view externalName,
                                          std::string_view attributes, std::uint8_t flags) {
    auto& e = entryFor(type);
    // Details go to the first entry with this operation name, the same one InterfaceEntry::method
    // returns.
    for (auto& m : e.methods) {
        if (m.name != operation) continue;
        m.params.push_back(ParamDetail{std::string(param), std::string(externalName),
                                       std::string(attributes), flags, nextRegistrationSequence()});
        return;
    }
    throw std::logic_error("parameter details before operation details: " + std::string(operation) +
                           "." + std::string(param));
}

const InterfaceEntry* InvokableRegistry::find(std::string_view interfaceName) const {
    for (const auto& e : interfaces_)
        if (interfaceName == e.type->name) return &e;
    return nullptr;
}

}  // namespace soap
