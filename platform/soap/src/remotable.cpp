/*
 * Implements objects whose members are described by a TypeInfo and reached by name at run time.
 * Three parallel vectors share one index per member: its descriptor, its value and whether it was
 * set. A setter resolves the name and checks the declared type through writable, then hands the
 * value to store. Getters look the slot up and fall back to an empty value when it holds nothing
 * of the requested kind. Nested objects, decimals, date-times and documents are owned by the
 * object and released by its destructor in a fixed order.
 */
#include "soap/remotable.h"

#include <stdexcept>

namespace soap {

namespace {
// One observer serves all objects in the process; nullptr means nobody is notified.
Remotable::ReleaseObserver gObserver = nullptr;

bool isBuiltin(const TypeInfo& t, Builtin b) {
    return t.kind == TypeKind::Builtin && t.builtin == b;
}
bool acceptsText(const TypeInfo& t) {
    return isBuiltin(t, Builtin::String) || isBuiltin(t, Builtin::AnyType) ||
           t.kind == TypeKind::StringAlias;
}
bool acceptsNumber(const TypeInfo& t) {
    return isBuiltin(t, Builtin::Int) || isBuiltin(t, Builtin::Long) ||
           isBuiltin(t, Builtin::Short) || isBuiltin(t, Builtin::UnsignedByte);
}
bool acceptsFloat(const TypeInfo& t) {
    return isBuiltin(t, Builtin::Double) || isBuiltin(t, Builtin::Float);
}
bool acceptsBoolean(const TypeInfo& t) {
    return isBuiltin(t, Builtin::Boolean);
}
bool acceptsEnum(const TypeInfo& t) {
    return t.kind == TypeKind::Enumeration;
}
bool acceptsDecimal(const TypeInfo& t) {
    return isBuiltin(t, Builtin::Decimal);
}
bool acceptsDateTime(const TypeInfo& t) {
    return isBuiltin(t, Builtin::DateTime);
}
bool acceptsXml(const TypeInfo& t) {
    return t.kind == TypeKind::XmlDocument;
}
bool acceptsObject(const TypeInfo& t) {
    return t.kind == TypeKind::Class;
}
// An array without an item type is refused here, since there would be nothing to check the items
// against.
bool acceptsItems(const TypeInfo& t) {
    return t.kind == TypeKind::Array && t.item && t.item->kind == TypeKind::Class;
}
bool acceptsTexts(const TypeInfo& t) {
    return t.kind == TypeKind::Array && t.item && acceptsText(*t.item);
}
bool acceptsNumbers(const TypeInfo& t) {
    return t.kind == TypeKind::Array && t.item && acceptsNumber(*t.item);
}
// Descriptors are compared by address, and a class counts as derived from itself. Two descriptors
// with equal names are still different classes.
bool isDerivedFrom(const TypeInfo& cls, const TypeInfo& base) {
    for (const TypeInfo* c = &cls; c; c = c->parent)
        if (c == &base) return true;
    return false;
}

// The observer runs before the value is destroyed, so it can still look at it. Destroying a nested
// Remotable runs its own destructor, so an owner's member is reported before the values inside it.
template <typename T>
void release(const Remotable& owner, const MemberInfo& member, std::unique_ptr<T>& p) {
    if (!p) return;
    if (gObserver) gObserver(owner, member, p.get());
    p.reset();
}
}  // namespace

// Keeps pointers to the class and member descriptors, which must outlive the object. Base class
// members get the lower indexes: with two in the base and three in the class, the class's own
// start at index 2.
Remotable::Remotable(const TypeInfo& cls) : cls_(&cls) {
    if (cls.kind != TypeKind::Class)
        throw std::invalid_argument(std::string("not a remotable class: ") + cls.name);
    forEachMember(cls, [this](const MemberInfo& m) { members_.push_back(&m); });
    values_.resize(members_.size());
    specified_.assign(members_.size(), false);
}

// Releasing by hand fixes the order and tells the observer about each owned value; leaving it to
// the vector's destructor would do neither.
Remotable::~Remotable() {
    // Items of object arrays first, member by member, each array emptied afterwards.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (auto* items = std::get_if<Items>(&values_[i])) {
            for (auto& item : *items) release(*this, *members_[i], item);
            items->clear();
        }
    }
    // Then the object members in member order.
    for (std::size_t i = 0; i < members_.size(); ++i) {
        auto& v = values_[i];
        if (auto* o = std::get_if<std::unique_ptr<Remotable>>(&v))
            release(*this, *members_[i], *o);
        else if (auto* d = std::get_if<std::unique_ptr<XSDecimal>>(&v))
            release(*this, *members_[i], *d);
        else if (auto* t = std::get_if<std::unique_ptr<XSDateTime>>(&v))
            release(*this, *members_[i], *t);
        else if (auto* x = std::get_if<std::unique_ptr<XMLDocument>>(&v))
            release(*this, *members_[i], *x);
    }
}

void Remotable::setReleaseObserver(ReleaseObserver observer) {
    gObserver = observer;
}

// An unknown name throws, for getters as well as setters. If a class repeats a member name of its
// base, the base member is found because it comes first.
std::size_t Remotable::indexOf(std::string_view member) const {
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (member == members_[i]->name) return i;
    throw std::invalid_argument(std::string(cls_->name) + " has no member " + std::string(member));
}

// Checks the declared type of the member, not the value it holds now, and does so before anything
// is changed.
std::size_t Remotable::writable(std::string_view member, bool (*accepts)(const TypeInfo&)) {
    auto i = indexOf(member);
    if (!accepts(*members_[i]->type))
        throw std::invalid_argument(std::string(cls_->name) + "." + std::string(member) +
                                    " does not hold a value of this kind");
    return i;
}

// The replaced value goes without a call to the observer, which hears only of releases made by the
// destructor. Storing a null object also marks the member as set.
void Remotable::store(std::size_t index, Value value) {
    // Replacing an owned value frees the old one.
    values_[index] = std::move(value);
    specified_[index] = true;
}

void Remotable::setText(std::string_view m, std::string v) {
    store(writable(m, acceptsText), std::move(v));
}
void Remotable::setNumber(std::string_view m, std::int64_t v) {
    store(writable(m, acceptsNumber), v);
}
void Remotable::setFloat(std::string_view m, double v) {
    store(writable(m, acceptsFloat), v);
}
void Remotable::setBoolean(std::string_view m, bool v) {
    store(writable(m, acceptsBoolean), v);
}

// Stores the position of the name, not the name: with values Red, Green, Blue, setting "Blue"
// stores 2. The writer uses that number to index the value names again, so their order must not
// change while objects exist.
void Remotable::setEnum(std::string_view m, std::string_view valueName) {
    auto i = writable(m, acceptsEnum);
    int ordinal = enumOrdinal(*members_[i]->type, valueName);
    if (ordinal < 0)
        throw std::invalid_argument(std::string(members_[i]->type->name) + " has no value " +
                                    std::string(valueName));
    store(i, std::int64_t{ordinal});
}

void Remotable::setDecimal(std::string_view m, std::string text) {
    store(writable(m, acceptsDecimal), std::make_unique<XSDecimal>(XSDecimal{std::move(text)}));
}
void Remotable::setDateTime(std::string_view m, std::string text) {
    store(writable(m, acceptsDateTime), std::make_unique<XSDateTime>(XSDateTime{std::move(text)}));
}
// The text is taken as it is; whether it is well-formed shows only when the object is written.
void Remotable::setXml(std::string_view m, std::string xml) {
    store(writable(m, acceptsXml), std::make_unique<XMLDocument>(XMLDocument{std::move(xml)}));
}

// Null is accepted and is written as a nil element. Otherwise the object may be of the declared
// class or one derived from it.
void Remotable::setObject(std::string_view m, std::unique_ptr<Remotable> value) {
    auto i = writable(m, acceptsObject);
    if (value && !isDerivedFrom(value->typeInfo(), *members_[i]->type))
        throw std::invalid_argument(std::string(value->typeInfo().name) + " is not a " +
                                    members_[i]->type->name);
    store(i, std::move(value));
}

void Remotable::setItems(std::string_view m, Items items) {
    auto i = writable(m, acceptsItems);
    // Null items are refused because the writer dereferences each item. The whole list is checked
    // before store, so a refused list leaves the old one in place.
    for (const auto& item : items)
        if (!item || !isDerivedFrom(item->typeInfo(), *members_[i]->type->item))
            throw std::invalid_argument(std::string("item of ") + std::string(m) + " is not a " +
                                        members_[i]->type->item->name);
    store(i, std::move(items));
}
void Remotable::setTexts(std::string_view m, std::vector<std::string> items) {
    store(writable(m, acceptsTexts), std::move(items));
}
void Remotable::setNumbers(std::string_view m, std::vector<std::int64_t> items) {
    store(writable(m, acceptsNumbers), std::move(items));
}

// Gives nullptr when the slot holds another kind of value, which the getters turn into their
// default. For example, text on a decimal member returns an empty string.
template <typename T>
const T* Remotable::read(std::string_view member) const {
    return std::get_if<T>(&values_[indexOf(member)]);
}

std::string Remotable::text(std::string_view m) const {
    auto* v = read<std::string>(m);
    return v ? *v : std::string();
}
std::int64_t Remotable::number(std::string_view m) const {
    auto* v = read<std::int64_t>(m);
    return v ? *v : 0;
}
double Remotable::floating(std::string_view m) const {
    auto* v = read<double>(m);
    return v ? *v : 0.0;
}
bool Remotable::boolean(std::string_view m) const {
    auto* v = read<bool>(m);
    return v && *v;
}
// An enumeration member that was not set reads as its first value, the same one the writer puts
// out for it. Members of other types give an empty view.
std::string_view Remotable::enumName(std::string_view m) const {
    auto i = indexOf(m);
    const TypeInfo& t = *members_[i]->type;
    auto* v = std::get_if<std::int64_t>(&values_[i]);
    if (t.kind != TypeKind::Enumeration || t.valueCount == 0) return {};
    return t.values[v ? *v : 0];
}
const Remotable* Remotable::object(std::string_view m) const {
    auto* v = read<std::unique_ptr<Remotable>>(m);
    return v ? v->get() : nullptr;
}
const Remotable::Items& Remotable::items(std::string_view m) const {
    // Static, so that the returned reference stays valid after the call.
    static const Items kEmpty;
    auto* v = read<Items>(m);
    return v ? *v : kEmpty;
}
const std::vector<std::string>& Remotable::texts(std::string_view m) const {
    static const std::vector<std::string> kEmpty;
    auto* v = read<std::vector<std::string>>(m);
    return v ? *v : kEmpty;
}
const std::vector<std::int64_t>& Remotable::numbers(std::string_view m) const {
    static const std::vector<std::int64_t> kEmpty;
    auto* v = read<std::vector<std::int64_t>>(m);
    return v ? *v : kEmpty;
}

// A member without the Optional flag counts as specified even if it was not set.
bool Remotable::isSpecified(std::string_view m) const {
    auto i = indexOf(m);
    return !(members_[i]->flags & Optional) || specified_[i];
}

}  // namespace soap
