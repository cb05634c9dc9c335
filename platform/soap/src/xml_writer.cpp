#include "soap/xml_writer.h"

#include <cstdio>

#include "soap/remotable_type_registry.h"

namespace soap {

namespace {

void escape(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

void open(std::string& out, std::string_view name) {
    out.append("<").append(name).append(">");
}
void close(std::string& out, std::string_view name) {
    out.append("</").append(name).append(">");
}
void nil(std::string& out, std::string_view name) {
    out.append("<").append(name).append(" xsi:nil=\"true\"/>");
}

class Writer {
public:
    explicit Writer(const RemotableTypeRegistry* types) : types_(types) {}

    void object(std::string& out, const Remotable& o, std::string_view name) {
        open(out, name);
        for (std::size_t i = 0; i < o.members().size(); ++i) {
            const MemberInfo& m = *o.members()[i];
            if ((m.flags & Optional) && !o.companion(i)) continue;
            member(out, o, m, o.value(i));
        }
        close(out, name);
    }

private:
    std::string itemName(const Remotable& owner, const MemberInfo& m) const {
        if (types_) {
            auto name =
                attributeValue(types_->memberAttributes(owner.typeInfo(), m.name), "ArrayItemName");
            if (!name.empty()) return name;
        }
        return m.type->item ? m.type->item->xmlName : "item";
    }

    void member(std::string& out, const Remotable& owner, const MemberInfo& m,
                const Remotable::Value& v) {
        const std::string_view name = m.name;
        if (auto* s = std::get_if<std::string>(&v)) {
            open(out, name), escape(out, *s), close(out, name);
        } else if (auto* n = std::get_if<std::int64_t>(&v)) {
            open(out, name);
            if (m.type->kind == TypeKind::Enumeration)
                escape(out, m.type->values[*n]);
            else
                out += std::to_string(*n);
            close(out, name);
        } else if (auto* d = std::get_if<double>(&v)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g", *d);
            open(out, name), out += buf, close(out, name);
        } else if (auto* b = std::get_if<bool>(&v)) {
            open(out, name), out += *b ? "true" : "false", close(out, name);
        } else if (auto* o = std::get_if<std::unique_ptr<Remotable>>(&v)) {
            if (*o)
                object(out, **o, name);
            else
                nil(out, name);
        } else if (auto* dec = std::get_if<std::unique_ptr<XSDecimal>>(&v)) {
            open(out, name), escape(out, (*dec)->text), close(out, name);
        } else if (auto* dt = std::get_if<std::unique_ptr<XSDateTime>>(&v)) {
            open(out, name), escape(out, (*dt)->text), close(out, name);
        } else if (auto* x = std::get_if<std::unique_ptr<XMLDocument>>(&v)) {
            open(out, name), out += (*x)->xml, close(out, name);
        } else if (auto* items = std::get_if<Remotable::Items>(&v)) {
            sequence(out, owner, m, items->size(),
                     [&](std::string& o, std::string_view item, std::size_t i) {
                         object(o, *(*items)[i], item);
                     });
        } else if (auto* texts = std::get_if<std::vector<std::string>>(&v)) {
            sequence(out, owner, m, texts->size(),
                     [&](std::string& o, std::string_view item, std::size_t i) {
                         open(o, item), escape(o, (*texts)[i]), close(o, item);
                     });
        } else if (auto* nums = std::get_if<std::vector<std::int64_t>>(&v)) {
            sequence(out, owner, m, nums->size(),
                     [&](std::string& o, std::string_view item, std::size_t i) {
                         open(o, item), o += std::to_string((*nums)[i]), close(o, item);
                     });
        } else {
            unset(out, m);
        }
    }

    // A never-written member that is still written: nil where allowed, else its empty value.
    void unset(std::string& out, const MemberInfo& m) {
        const TypeInfo& t = *m.type;
        if (m.flags & Nillable) return nil(out, m.name);
        open(out, m.name);
        if (t.kind == TypeKind::Enumeration && t.valueCount)
            escape(out, t.values[0]);
        else if (t.kind == TypeKind::Builtin && t.builtin == Builtin::Boolean)
            out += "false";
        else if (t.kind == TypeKind::Builtin && t.builtin != Builtin::String &&
                 t.builtin != Builtin::AnyType && t.builtin != Builtin::DateTime)
            out += "0";
        close(out, m.name);
    }

    // Unbounded members repeat their own element; other arrays wrap named items.
    template <typename F>
    void sequence(std::string& out, const Remotable& owner, const MemberInfo& m, std::size_t n,
                  F&& item) {
        if (m.flags & Unbounded) {
            for (std::size_t i = 0; i < n; ++i) item(out, m.name, i);
            return;
        }
        const std::string name = itemName(owner, m);
        open(out, m.name);
        for (std::size_t i = 0; i < n; ++i) item(out, name, i);
        close(out, m.name);
    }

    const RemotableTypeRegistry* types_;
};

}  // namespace

std::string writeElement(const Remotable& object, std::string_view elementName,
                         const RemotableTypeRegistry* types) {
    std::string out;
    Writer(types).object(out, object, elementName);
    return out;
}

}  // namespace soap
