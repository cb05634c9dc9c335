#pragma once
// Writes a remotable object as an XML element: members in element order, an optional member only
// while its companion flag is set, enumerations by value name, arrays as their items, nil
// members with the xsi prefix declared on the nil element.

#include <string>
#include <string_view>

#include "soap/remotable.h"

namespace soap {

class RemotableTypeRegistry;

// `types` supplies the item names registered for array members (may be nullptr: items are then
// named after their type). Returns UTF-8. Throws std::invalid_argument for text that is not
// UTF-8 or holds a character XML 1.0 forbids, and for an embedded document that is not
// well-formed: such a value is refused, never altered.
std::string writeElement(const Remotable& object, std::string_view elementName,
                         const RemotableTypeRegistry* types = nullptr);

}  // namespace soap
