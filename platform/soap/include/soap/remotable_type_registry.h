#pragma once
// The remotable-type registry: classes, arrays, enumerations and string types with their XML
// identity (namespace and XML name), and the attributes of class members.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "soap/type_info.h"

namespace soap {

enum class MultiRefOption : std::uint8_t { Default, Off, On };

struct TypeEntry {
    const TypeInfo* type;
    std::string ns;
    std::string name;
    std::string externalName;  // XML name when it differs from the name
    bool isClass;
    bool builtin;
    bool scalar;
    MultiRefOption multiRef;
    std::uint64_t sequence;

    const std::string& xmlName() const { return externalName.empty() ? name : externalName; }
};

struct PropNameEntry {
    const TypeInfo* cls;
    std::string member;
    std::string attributes;
    std::uint64_t sequence;
};

class RemotableTypeRegistry {
public:
    // A new registry already holds the framework's built-in XML types.
    RemotableTypeRegistry();

    void registerXSClass(const TypeInfo& cls, std::string_view ns, std::string_view name,
                         std::string_view externalName, bool scalar = false,
                         MultiRefOption multiRef = MultiRefOption::Default);
    void registerXSInfo(const TypeInfo& type, std::string_view ns, std::string_view name,
                        std::string_view externalName);
    void registerExternalPropName(const TypeInfo& cls, std::string_view member,
                                  std::string_view attributes);

    const std::vector<TypeEntry>& types() const { return types_; }
    const std::vector<PropNameEntry>& propNames() const { return propNames_; }
    std::size_t builtinCount() const { return builtinCount_; }

    // Lookups; the indexes behind them are built on first use.
    const TypeEntry* find(const TypeInfo& type) const;
    std::vector<const TypeEntry*> findByXml(std::string_view ns, std::string_view xmlName) const;
    // Attribute string registered for a member of a class (or one of its bases), or "".
    std::string_view memberAttributes(const TypeInfo& cls, std::string_view member) const;

private:
    void invalidateIndexes();

    std::vector<TypeEntry> types_;
    std::vector<PropNameEntry> propNames_;
    std::size_t builtinCount_ = 0;
    mutable std::unordered_map<const TypeInfo*, std::size_t> byType_;
    mutable std::unordered_multimap<std::string, std::size_t> byXml_;
};

// Value of one key of an attribute string such as "[ArrayItemName=\"fields\"]", or "".
std::string attributeValue(std::string_view attributes, std::string_view key);

}  // namespace soap
