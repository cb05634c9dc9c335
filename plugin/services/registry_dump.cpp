/*
 * Turns the contents of both SOAP registries into text. listInterfaces and listTypes collect lines
 * paired with their registration sequence number, registryListing sorts them into one sequence and
 * joins them, and dumpRegistry writes the result to a descriptor. The collecting order therefore
 * does not matter; the sequence numbers alone decide where a line ends up.
 */
#include "registry_dump.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "soap/framework.h"

namespace services {

namespace {

using Line = std::pair<std::uint64_t, std::string>;

// The tab depends on the line having text already, so the first field must not be empty; callers
// pass the kind there. Later empty fields keep their column: "option", "", "x" gives two tabs
// before x. The views may point to temporaries such as number()'s result, since the text is copied
// before they end.
std::string join(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (auto f : fields) {
        if (!line.empty()) line += '\t';
        line.append(f);
    }
    line += '\n';
    return line;
}

std::string number(unsigned value) {
    return std::to_string(value);
}

// Each action, option, method and parameter carries its own sequence number, so after sorting an
// interface's lines need not stand together.
void listInterfaces(const soap::InvokableRegistry& registry, std::vector<Line>& lines) {
    for (const auto& e : registry.interfaces()) {
        const std::string_view name = e.type->name;
        lines.emplace_back(e.sequence, join({"interface", name, e.type->guid, e.ns, e.encoding,
                                             e.documentation, e.externalName}));
        // Asks the flag, not the text, because an empty action can be registered too and still
        // gets its line.
        if (e.hasDefaultAction)
            lines.emplace_back(e.actionSequence, join({"action", name, e.defaultAction}));
        for (const auto& [option, seq] : e.options)
            lines.emplace_back(seq, join({"option", name,
                                          option == soap::ioDocument  ? "ioDocument"
                                          : option == soap::ioLiteral ? "ioLiteral"
                                                                      : "ioDefault"}));
        for (const auto& m : e.methods) {
            lines.emplace_back(m.sequence, join({"method", name, m.name, m.externalName,
                                                 m.returnAttributes, number(m.returnFlags)}));
            for (const auto& p : m.params)
                lines.emplace_back(p.sequence, join({"param", name, m.name, p.name, p.externalName,
                                                     p.attributes, number(p.flags)}));
        }
    }
}

std::string_view kindName(const soap::TypeInfo& t) {
    switch (t.kind) {
        case soap::TypeKind::Builtin:
            return "builtin";
        case soap::TypeKind::Class:
            return "class";
        case soap::TypeKind::Enumeration:
            return "enumeration";
        case soap::TypeKind::Array:
            return "array";
        case soap::TypeKind::StringAlias:
            return "string";
        case soap::TypeKind::ByteStream:
            return "stream";
        case soap::TypeKind::XmlDocument:
            return "xmldocument";
    }
    return "?";
}

std::string typeDetail(const soap::TypeInfo& t) {
    // For an array the detail is its item type; otherwise it is the value names joined by commas,
    // as in "A,B,C", or empty when there are none.
    if (t.kind == soap::TypeKind::Array && t.item) return t.item->name;
    std::string values;
    for (std::uint16_t i = 0; i < t.valueCount; ++i) {
        if (i) values += ',';
        values += t.values[i];
    }
    return values;
}

void listTypes(const soap::RemotableTypeRegistry& registry, std::vector<Line>& lines) {
    for (const auto& e : registry.types()) {
        const soap::TypeInfo& t = *e.type;
        if (!e.isClass) {
            lines.emplace_back(e.sequence, join({"type", e.name, e.ns, e.externalName, kindName(t),
                                                 typeDetail(t)}));
            continue;
        }
        // Member lines are appended to the class line in one entry, as they are given no sequence
        // number of their own; this way sorting cannot part them from their class.
        std::string text = join({"class", e.name, e.ns, e.externalName,
                                 t.parent ? t.parent->name : "", e.scalar ? "scalar" : "",
                                 e.multiRef == soap::MultiRefOption::Default ? "" : "multiref"});
        for (std::uint16_t i = 0; i < t.memberCount; ++i) {
            const soap::MemberInfo& m = t.members[i];
            text += join({"member", e.name, m.name, m.type->name, number(m.flags)});
        }
        lines.emplace_back(e.sequence, std::move(text));
    }
    for (const auto& p : registry.propNames())
        lines.emplace_back(p.sequence, join({"propname", p.cls->name, p.member, p.attributes}));
}

}  // namespace

std::string registryListing() {
    std::vector<Line> lines;
    // Either registry may be absent; the listing then holds what the other one has.
    if (const auto* invokable = soap::invRegistry()) listInterfaces(*invokable, lines);
    if (const auto* types = soap::remTypeRegistry()) listTypes(*types, lines);
    // std::sort does not keep equal elements in order, so a fixed listing relies on numbers that
    // are distinct across both registries.
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return a.first < b.first; });
    std::string text;
    for (auto& [seq, line] : lines) text += line;
    return text;
}

void dumpRegistry(int fd) noexcept {
    try {
        const std::string text = registryListing();
        std::size_t done = 0;
        while (done < text.size()) {
            // write may take only part of the text: after 4096 of 10000 bytes the next call offers
            // the remaining 5904. A result of 0 or -1 ends the dump with what has been written so
            // far.
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    } catch (...) {
        // Out of memory while listing: nothing sensible to report on a raw descriptor.
    }
}

}  // namespace services
