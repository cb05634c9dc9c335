#pragma once
// Remotable objects: instances of a registered class descriptor. Members are held in element
// order; an optional member has a companion flag that every write sets; object members and the
// items of object arrays belong to the object and are freed by its destructor (items of object
// arrays first, member by member, then object members in member order).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "soap/type_info.h"

namespace soap {

// The framework's built-in value classes: held by the object that owns them.
struct XSDecimal {
    std::string text;  // canonical lexical form, e.g. "12.50"
};
struct XSDateTime {
    std::string text;  // XML Schema lexical form, e.g. "2024-03-01T08:00:00"
};
struct XMLDocument {
    std::string xml;
};

class Remotable {
public:
    using Items = std::vector<std::unique_ptr<Remotable>>;

    explicit Remotable(const TypeInfo& cls);
    ~Remotable();
    Remotable(const Remotable&) = delete;
    Remotable& operator=(const Remotable&) = delete;

    const TypeInfo& typeInfo() const { return *cls_; }

    // Writers: each stores the value and sets the member's companion flag, whatever the value.
    // They throw std::invalid_argument for an unknown member or a value of the wrong kind.
    void setText(std::string_view member, std::string value);     // string, anyType
    void setNumber(std::string_view member, std::int64_t value);  // int, long, short, byte
    void setFloat(std::string_view member, double value);         // double, float
    void setBoolean(std::string_view member, bool value);
    void setEnum(std::string_view member, std::string_view valueName);
    void setDecimal(std::string_view member, std::string text);
    void setDateTime(std::string_view member, std::string text);
    void setXml(std::string_view member, std::string xml);
    void setObject(std::string_view member, std::unique_ptr<Remotable> value);
    void setItems(std::string_view member, Items items);                        // array of classes
    void setTexts(std::string_view member, std::vector<std::string> items);     // array of strings
    void setNumbers(std::string_view member, std::vector<std::int64_t> items);  // array of ints

    // Readers return the field as stored (empty or zero while never written).
    std::string text(std::string_view member) const;
    std::int64_t number(std::string_view member) const;
    double floating(std::string_view member) const;
    bool boolean(std::string_view member) const;
    std::string_view enumName(std::string_view member) const;
    const Remotable* object(std::string_view member) const;
    const Items& items(std::string_view member) const;
    const std::vector<std::string>& texts(std::string_view member) const;
    const std::vector<std::int64_t>& numbers(std::string_view member) const;

    // The companion flag of an optional member; members without one are always "specified".
    bool isSpecified(std::string_view member) const;

    // Members in element order (base class members first).
    const std::vector<const MemberInfo*>& members() const { return members_; }

    using Value = std::variant<std::monostate, std::string, std::int64_t, double, bool,
                               std::unique_ptr<Remotable>, std::unique_ptr<XSDecimal>,
                               std::unique_ptr<XSDateTime>, std::unique_ptr<XMLDocument>, Items,
                               std::vector<std::string>, std::vector<std::int64_t>>;
    const Value& value(std::size_t memberIndex) const { return values_[memberIndex]; }
    bool companion(std::size_t memberIndex) const { return specified_[memberIndex]; }

    // Observer of the destructor's releases, in the order they happen (for diagnostics).
    using ReleaseObserver = void (*)(const Remotable& owner, const MemberInfo& member,
                                     const void* released);
    static void setReleaseObserver(ReleaseObserver observer);

private:
    std::size_t indexOf(std::string_view member) const;
    std::size_t writable(std::string_view member, bool (*accepts)(const TypeInfo&));
    void store(std::size_t index, Value value);
    template <typename T>
    const T* read(std::string_view member) const;

    const TypeInfo* cls_;
    std::vector<const MemberInfo*> members_;
    std::vector<Value> values_;
    std::vector<bool> specified_;
};

}  // namespace soap
