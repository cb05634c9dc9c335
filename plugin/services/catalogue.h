#pragma once
// Shapes of the generated service catalogue tables (one per service module) and the routine that
// registers a module's contract with the SOAP framework's registries.

#include <cstdint>

#include "soap/type_info.h"

namespace services {

// Details of one parameter or return element, as given to RegisterParamInfo.
struct ParamDetail {
    const char* name;
    const char* attributes;
    std::uint8_t flags;
};

// Details of one operation, as given to RegisterMethodInfo, with its parameter details.
struct OperationDetail {
    const char* name;
    const char* returnAttributes;
    std::uint8_t returnFlags;
    const ParamDetail* params;
    std::uint16_t paramCount;
};

struct InterfaceContract {
    const soap::InterfaceType* type;
    const char* ns;
    const char* encoding;
    const char* defaultAction;  // "" registers an empty action
    bool documentStyle;
    const OperationDetail* details;  // operation details, where the interface carries them
    std::uint16_t detailCount;
};

enum class StepKind : std::uint8_t { XSInfo, XSClass, PropName };

// One type registration: a simple or array type, a class, or a member's attribute string.
struct TypeStep {
    StepKind kind;
    const soap::TypeInfo* type;
    const char* member = nullptr;
    const char* attributes = nullptr;
};

struct ModuleCatalogue {
    const char* name;
    const InterfaceContract* interfaces;
    std::uint16_t interfaceCount;
    const TypeStep* steps;
    std::uint16_t stepCount;
};

// Registers a module's interfaces, operation details and data types, in that order.
// Throws std::logic_error when the framework has not been started.
void registerCatalogue(const ModuleCatalogue& catalogue);

}  // namespace services
