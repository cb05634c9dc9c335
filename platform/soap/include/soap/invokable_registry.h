#pragma once
// The invokable-interface registry: interfaces with their namespace, encoding, default SOAP
// action, invoke options and the details of their operations and parameters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "soap/type_info.h"

namespace soap {

// Invoke options, numbered as in the framework's option list.
enum InvokeOption : std::uint8_t { ioDefault = 0, ioDocument = 1, ioLiteral = 2 };

// Global order of every registration in both registries, so that they can be listed together.
std::uint64_t nextRegistrationSequence();

struct ParamDetail {
    std::string name;
    std::string externalName;
    std::string attributes;
    std::uint8_t flags;
    std::uint64_t sequence;
};

struct MethodDetail {
    std::string name;
    std::string externalName;
    std::string returnAttributes;
    std::uint8_t returnFlags;
    std::uint64_t sequence;
    std::vector<ParamDetail> params;

    const ParamDetail* param(std::string_view paramName) const;
};

struct InterfaceEntry {
    const InterfaceType* type;
    std::string ns;
    std::string encoding;
    std::string documentation;
    std::string externalName;
    std::uint64_t sequence;
    // Default SOAP action pattern; "%operationName%" stands for the operation.
    bool hasDefaultAction = false;
    std::string defaultAction;
    std::uint64_t actionSequence = 0;
    std::vector<std::pair<InvokeOption, std::uint64_t>> options;
    std::vector<MethodDetail> methods;

    bool isDocumentStyle() const;
    const MethodDetail* method(std::string_view operation) const;
    // The SOAP action sent for an operation: the pattern with its name filled in.
    std::string soapAction(std::string_view operation) const;
};

class InvokableRegistry {
public:
    void registerInterface(const InterfaceType& type, std::string_view ns,
                           std::string_view encoding, std::string_view documentation,
                           std::string_view externalName);
    void registerDefaultSOAPAction(const InterfaceType& type, std::string_view action);
    void registerInvokeOptions(const InterfaceType& type, InvokeOption option);
    void registerMethodInfo(const InterfaceType& type, std::string_view operation,
                            std::string_view externalName, std::string_view returnAttributes,
                            std::uint8_t returnFlags);
    void registerParamInfo(const InterfaceType& type, std::string_view operation,
                           std::string_view param, std::string_view externalName,
                           std::string_view attributes, std::uint8_t flags);

    const std::vector<InterfaceEntry>& interfaces() const { return interfaces_; }
    const InterfaceEntry* find(std::string_view interfaceName) const;

private:
    InterfaceEntry& entryFor(const InterfaceType& type);

    std::vector<InterfaceEntry> interfaces_;
};

}  // namespace soap
