/*
 * Defines the constant descriptors of the built-in XML Schema types and looks up enumeration
 * values by name. Other code refers to these types by address, so there must be one definition of
 * each.
 */
#include "soap/type_info.h"

namespace soap {
namespace xs {
namespace {
constexpr const char* kNs = "http://www.w3.org/2001/XMLSchema";
}
// The initialisers follow the field order of TypeInfo, so a field inserted there must be added
// here too. The XML name also serves as the type name.
#define SOAP_BUILTIN(var, xml, kind)                                              \
    const TypeInfo var{TypeKind::Builtin, xml, xml,     kNs, nullptr, nullptr, 0, \
                       nullptr,           0,   nullptr, kind};
SOAP_BUILTIN(String, "string", Builtin::String)
SOAP_BUILTIN(Int, "int", Builtin::Int)
SOAP_BUILTIN(Long, "long", Builtin::Long)
SOAP_BUILTIN(Short, "short", Builtin::Short)
SOAP_BUILTIN(UnsignedByte, "unsignedByte", Builtin::UnsignedByte)
SOAP_BUILTIN(Double, "double", Builtin::Double)
SOAP_BUILTIN(Boolean, "boolean", Builtin::Boolean)
SOAP_BUILTIN(Decimal, "decimal", Builtin::Decimal)
SOAP_BUILTIN(DateTime, "dateTime", Builtin::DateTime)
SOAP_BUILTIN(AnyType, "anyType", Builtin::AnyType)
SOAP_BUILTIN(Base64Binary, "base64Binary", Builtin::Base64Binary)
SOAP_BUILTIN(Float, "float", Builtin::Float)
#undef SOAP_BUILTIN
const TypeInfo XmlDocumentType{TypeKind::XmlDocument, "XMLDocument", "schema", kNs};

// XmlDocumentType is left out, so the type registry does not start with it.
const TypeInfo* const kBuiltins[] = {&String,       &Int,     &Long,         &Short,
                                     &UnsignedByte, &Double,  &Boolean,      &Decimal,
                                     &DateTime,     &AnyType, &Base64Binary, &Float};
const std::size_t kBuiltinCount = sizeof(kBuiltins) / sizeof(kBuiltins[0]);
}  // namespace xs

// Positions count from 0 and the comparison is case-sensitive. An enumeration without values gives
// -1.
int enumOrdinal(const TypeInfo& enumeration, std::string_view valueName) {
    for (std::uint16_t i = 0; i < enumeration.valueCount; ++i)
        if (valueName == enumeration.values[i]) return i;
    return -1;
}

}  // namespace soap
