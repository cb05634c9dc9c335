#pragma once
// Static type information of remotable classes, arrays, enumerations and built-in XML types.
// Descriptors are plain constant data (usually generated); the registries only point at them.

#include <cstdint>
#include <string_view>

namespace soap {

// Element flags shared by parameters, return elements and class members.
enum Flag : std::uint8_t {
    Optional = 1,     // written only while its companion flag is set
    Unbounded = 2,    // repeats: a list written as repeated elements
    Nillable = 4,     // may be written with a nil marker
    Unqualified = 8,  // written without a namespace prefix
    Reference = 128,  // refers to a global element of another schema
};

enum class TypeKind : std::uint8_t {
    Builtin,      // XML Schema type mapped by the framework
    Class,        // remotable class (complex type or global element)
    Enumeration,  // simple type written by value name
    Array,        // sequence of items of one type
    StringAlias,  // string type registered under a name of its own
    ByteStream,   // raw byte sequence (streamed body)
    XmlDocument,  // embedded XML document owned by its object
};

enum class Builtin : std::uint8_t {
    None,
    String,
    Int,
    Long,
    Short,
    UnsignedByte,
    Double,
    Boolean,
    Decimal,
    DateTime,
    AnyType,
    Base64Binary,
    Float,
};

struct TypeInfo;

struct MemberInfo {
    const char* name;
    const TypeInfo* type;
    std::uint8_t flags;
};

struct TypeInfo {
    TypeKind kind;
    const char* name;     // name of the class or type within its module
    const char* xmlName;  // XML name
    const char* ns;       // namespace URI
    // Class: base class (element classes derive from their type class) and own members in
    // element order.
    const TypeInfo* parent = nullptr;
    const MemberInfo* members = nullptr;
    std::uint16_t memberCount = 0;
    // Enumeration: value names in order.
    const char* const* values = nullptr;
    std::uint16_t valueCount = 0;
    // Array: item type.
    const TypeInfo* item = nullptr;
    Builtin builtin = Builtin::None;
};

enum class ParamMode : std::uint8_t { In, InOut, Out };

struct Parameter {
    const char* name;
    const TypeInfo* type;
    ParamMode mode;
    bool nillable;  // value type written with a nil marker allowed
};

struct Operation {
    const char* name;
    const TypeInfo* result;  // nullptr for a procedure
    const Parameter* params;
    std::uint16_t paramCount;
};

// An invokable interface type: its name, 128-bit identifier and operations in order.
struct InterfaceType {
    const char* name;
    const char* guid;
    const Operation* operations;
    std::uint16_t operationCount;
};

// Built-in XML Schema types and the framework's own document type.
namespace xs {
extern const TypeInfo String, Int, Long, Short, UnsignedByte, Double, Boolean, Decimal, DateTime,
    AnyType, Base64Binary, Float, XmlDocumentType;
// The built-in types pre-registered when the framework starts, in registration order.
extern const TypeInfo* const kBuiltins[];
extern const std::size_t kBuiltinCount;
inline constexpr std::string_view kNamespace = "http://www.w3.org/2001/XMLSchema";
}  // namespace xs

// Members of a class in element order, base class members first.
template <typename F>
void forEachMember(const TypeInfo& cls, F&& f) {
    if (cls.parent) forEachMember(*cls.parent, f);
    for (std::uint16_t i = 0; i < cls.memberCount; ++i) f(cls.members[i]);
}

// Index of a value name within an enumeration, or -1.
int enumOrdinal(const TypeInfo& enumeration, std::string_view valueName);

}  // namespace soap
