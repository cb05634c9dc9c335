/*
 * Records which types are known under which XML names, plus attribute strings for class members.
 * Entries sit in one list in registration order, starting with the built-in types. Two indexes, by
 * descriptor address and by XML name, are built on the first lookup that needs them and dropped
 * when a type is registered. They hold positions in the list rather than pointers, so they do not
 * depend on where its entries lie in memory.
 */
#include "soap/remotable_type_registry.h"

#include "soap/invokable_registry.h"

namespace soap {

namespace {
// The line feed keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would give
// the same key.
std::string xmlKey(std::string_view ns, std::string_view xmlName) {
    std::string key;
    key.reserve(ns.size() + xmlName.size() + 1);
    key.append(ns).push_back('\n');
    key.append(xmlName);
    return key;
}
}  // namespace

RemotableTypeRegistry::RemotableTypeRegistry() {
    for (std::size_t i = 0; i < xs::kBuiltinCount; ++i) {
        const TypeInfo& t = *xs::kBuiltins[i];
        types_.push_back(TypeEntry{&t,
                                   t.ns,
                                   t.name,
                                   {},
                                   false,
                                   true,
                                   false,
                                   MultiRefOption::Default,
                                   nextRegistrationSequence()});
    }
    // Marks the end of the built-in entries; types registered later follow from this position on.
    builtinCount_ = types_.size();
}

// An empty index is the signal to rebuild it. A registration that skipped this call would leave
// the new type out of lookups once an index exists.
void RemotableTypeRegistry::invalidateIndexes() {
    byType_.clear();
    byXml_.clear();
}

void RemotableTypeRegistry::registerXSClass(const TypeInfo& cls, std::string_view ns,
                                            std::string_view name, std::string_view externalName,
                                            bool scalar, MultiRefOption multiRef) {
    types_.push_back(TypeEntry{&cls, std::string(ns), std::string(name), std::string(externalName),
                               true, false, scalar, multiRef, nextRegistrationSequence()});
    invalidateIndexes();
}

void RemotableTypeRegistry::registerXSInfo(const TypeInfo& type, std::string_view ns,
                                           std::string_view name, std::string_view externalName) {
    types_.push_back(TypeEntry{&type, std::string(ns), std::string(name), std::string(externalName),
                               false, false, false, MultiRefOption::Default,
                               nextRegistrationSequence()});
    invalidateIndexes();
}

// Needs no invalidation, because memberAttributes scans this list directly.
void RemotableTypeRegistry::registerExternalPropName(const TypeInfo& cls, std::string_view member,
                                                     std::string_view attributes) {
    propNames_.push_back(PropNameEntry{&cls, std::string(member), std::string(attributes),
                                       nextRegistrationSequence()});
}

const TypeEntry* RemotableTypeRegistry::find(const TypeInfo& type) const {
    if (byType_.empty())
        for (std::size_t i = 0; i < types_.size(); ++i) byType_.emplace(types_[i].type, i);
    auto it = byType_.find(&type);
    return it == byType_.end() ? nullptr : &types_[it->second];
}

// Several types may share an XML name, so the result is a list, empty when nothing matches.
// Entries are indexed by their xmlName(), not by the plain name.
std::vector<const TypeEntry*> RemotableTypeRegistry::findByXml(std::string_view ns,
                                                               std::string_view xmlName) const {
    if (byXml_.empty())
        for (std::size_t i = 0; i < types_.size(); ++i)
            byXml_.emplace(xmlKey(types_[i].ns, types_[i].xmlName()), i);
    std::vector<const TypeEntry*> found;
    auto [first, last] = byXml_.equal_range(xmlKey(ns, xmlName));
    for (auto it = first; it != last; ++it) found.push_back(&types_[it->second]);
    return found;
}

std::string_view RemotableTypeRegistry::memberAttributes(const TypeInfo& cls,
                                                         std::string_view member) const {
    // Starts at the class itself and moves up, so an entry for a derived class wins over one for
    // its base.
    for (const TypeInfo* c = &cls; c; c = c->parent)
        for (const auto& p : propNames_)
            if (p.cls == c && p.member == member) return p.attributes;
    return {};
}

// Reads one value from a string such as [ArrayItemName="row"], where the key ArrayItemName gives
// row. A missing key gives an empty string.
std::string attributeValue(std::string_view attributes, std::string_view key) {
    std::string pattern = std::string(key) + "=\"";
    auto pos = attributes.find(pattern);
    // A match counts only at the start or after a bracket or space. Otherwise the key Name would
    // match inside ArrayItemName.
    while (pos != std::string_view::npos && pos > 0 && attributes[pos - 1] != '[' &&
           attributes[pos - 1] != ' ')
        pos = attributes.find(pattern, pos + 1);
    if (pos == std::string_view::npos) return {};
    auto start = pos + pattern.size();
    auto end = attributes.find('"', start);
    return std::string(attributes.substr(start, end - start));
}

}  // namespace soap
