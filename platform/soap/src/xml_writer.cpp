#include "soap/xml_writer.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "soap/remotable_type_registry.h"

namespace soap {

namespace {

constexpr auto kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Characters XML 1.0 allows: tab, line feed, carriage return, and U+0020 upwards except the
// surrogate range, U+FFFE and U+FFFF. A character reference to any other is not well-formed
// either, so such text cannot be written at all.
bool allowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Path of the member being written, for error messages (the value itself is never quoted).
std::string where(const Remotable& owner, const MemberInfo& m) {
    return std::string(owner.typeInfo().name) + "." + m.name;
}

// UTF-8 text as a QString; text that is not UTF-8 or holds a character XML forbids is refused
// rather than altered, so what the peer reads is exactly what the object holds.
QString xmlText(std::string_view text, const Remotable& owner, const MemberInfo& m) {
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decode(QByteArrayView(text.data(), qsizetype(text.size())));
    if (decode.hasError())
        throw std::invalid_argument("soap: " + where(owner, m) + " is not UTF-8 text");
    for (char32_t c : s.toUcs4())
        if (!allowedInXml(c))
            throw std::invalid_argument("soap: " + where(owner, m) +
                                        " holds a character that XML does not allow");
    return s;
}

// Shortest text that reads back as the same value (xs:float members at float precision), in
// the XML Schema spelling of the special values.
QString xmlNumber(double d, bool asFloat) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    char buf[64];
    const auto r = asFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                           : std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, r.ptr - buf);
}

class Writer {
public:
    Writer(QXmlStreamWriter& xml, const RemotableTypeRegistry* types) : xml_(xml), types_(types) {}

    // An object as an element with its members, an open and a close tag even when empty.
    void object(const Remotable& o, std::string_view name) {
        xml_.writeStartElement(qname(name));
        xml_.writeCharacters(QString());
        members(o);
        xml_.writeEndElement();
    }

private:
    static QString qname(std::string_view name) {
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    }

    void members(const Remotable& o) {
        for (std::size_t i = 0; i < o.members().size(); ++i) {
            const MemberInfo& m = *o.members()[i];
            if ((m.flags & Optional) && !o.companion(i)) continue;
            member(o, m, o.value(i));
        }
    }

    // An element with text content; empty text still gives an open and a close tag. A carriage
    // return goes out as a character reference: a parser turns a literal one into a line feed.
    void text(std::string_view name, const QString& content) {
        xml_.writeStartElement(qname(name));
        const QStringList parts = content.split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) xml_.writeEntityReference(QStringLiteral("#13"));
            xml_.writeCharacters(parts[i]);
        }
        xml_.writeEndElement();
    }

    // The nil marker declares its own prefix, so output without one needs no declaration.
    void nil(std::string_view name) {
        xml_.writeEmptyElement(qname(name));
        xml_.writeNamespace(QString::fromLatin1(kXsiNamespace), QStringLiteral("xsi"));
        xml_.writeAttribute(QString::fromLatin1(kXsiNamespace), QStringLiteral("nil"),
                            QStringLiteral("true"));
    }

    std::string itemName(const Remotable& owner, const MemberInfo& m) const {
        if (types_) {
            auto name =
                attributeValue(types_->memberAttributes(owner.typeInfo(), m.name), "ArrayItemName");
            if (!name.empty()) return name;
        }
        return m.type->item ? m.type->item->xmlName : "item";
    }

    void member(const Remotable& owner, const MemberInfo& m, const Remotable::Value& v) {
        const std::string_view name = m.name;
        if (auto* s = std::get_if<std::string>(&v)) {
            text(name, xmlText(*s, owner, m));
        } else if (auto* n = std::get_if<std::int64_t>(&v)) {
            if (m.type->kind == TypeKind::Enumeration)
                text(name, xmlText(m.type->values[*n], owner, m));
            else
                text(name, QString::number(*n));
        } else if (auto* d = std::get_if<double>(&v)) {
            text(name, xmlNumber(*d, m.type->builtin == Builtin::Float));
        } else if (auto* b = std::get_if<bool>(&v)) {
            text(name, *b ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (auto* o = std::get_if<std::unique_ptr<Remotable>>(&v)) {
            if (*o)
                object(**o, name);
            else
                nil(name);
        } else if (auto* dec = std::get_if<std::unique_ptr<XSDecimal>>(&v)) {
            text(name, xmlText((*dec)->text, owner, m));
        } else if (auto* dt = std::get_if<std::unique_ptr<XSDateTime>>(&v)) {
            text(name, xmlText((*dt)->text, owner, m));
        } else if (auto* x = std::get_if<std::unique_ptr<XMLDocument>>(&v)) {
            xml_.writeStartElement(qname(name));
            document((*x)->xml, owner, m);
            xml_.writeEndElement();
        } else if (auto* items = std::get_if<Remotable::Items>(&v)) {
            sequence(owner, m, items->size(),
                     [&](std::string_view item, std::size_t i) { object(*(*items)[i], item); });
        } else if (auto* texts = std::get_if<std::vector<std::string>>(&v)) {
            sequence(owner, m, texts->size(), [&](std::string_view item, std::size_t i) {
                text(item, xmlText((*texts)[i], owner, m));
            });
        } else if (auto* nums = std::get_if<std::vector<std::int64_t>>(&v)) {
            sequence(owner, m, nums->size(), [&](std::string_view item, std::size_t i) {
                text(item, QString::number((*nums)[i]));
            });
        } else {
            unset(m);
        }
    }

    // An embedded document is copied token by token, so it must be well-formed itself: a
    // broken one would otherwise break the whole message. Its XML declaration is dropped.
    void document(const std::string& source, const Remotable& owner, const MemberInfo& m) {
        QXmlStreamReader in(xmlText(source, owner, m));
        while (!in.atEnd()) {
            in.readNext();
            if (in.hasError()) break;
            if (in.isStartDocument() || in.isEndDocument() || in.isDTD()) continue;
            xml_.writeCurrentToken(in);
        }
        if (in.hasError())
            throw std::invalid_argument("soap: " + where(owner, m) +
                                        " is not a well-formed XML document");
    }

    // A never-written member that is still written: nil where allowed, else its empty value.
    void unset(const MemberInfo& m) {
        const TypeInfo& t = *m.type;
        if (m.flags & Nillable) return nil(m.name);
        QString empty;
        if (t.kind == TypeKind::Enumeration && t.valueCount)
            empty = QString::fromUtf8(t.values[0]);
        else if (t.kind == TypeKind::Builtin && t.builtin == Builtin::Boolean)
            empty = QStringLiteral("false");
        else if (t.kind == TypeKind::Builtin && t.builtin != Builtin::String &&
                 t.builtin != Builtin::AnyType && t.builtin != Builtin::DateTime)
            empty = QStringLiteral("0");
        text(m.name, empty);
    }

    // Unbounded members repeat their own element; other arrays wrap named items.
    template <typename F>
    void sequence(const Remotable& owner, const MemberInfo& m, std::size_t n, F&& item) {
        if (m.flags & Unbounded) {
            for (std::size_t i = 0; i < n; ++i) item(m.name, i);
            return;
        }
        const std::string name = itemName(owner, m);
        xml_.writeStartElement(qname(m.name));
        for (std::size_t i = 0; i < n; ++i) item(name, i);
        xml_.writeEndElement();
    }

    QXmlStreamWriter& xml_;
    const RemotableTypeRegistry* types_;
};

}  // namespace

std::string writeElement(const Remotable& object, std::string_view elementName,
                         const RemotableTypeRegistry* types) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    Writer(xml, types).object(object, elementName);
    return out.toStdString();
}

}  // namespace soap
