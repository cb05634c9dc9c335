#pragma once
// Writes a remotable object as an XML element: members in element order, an optional member only
// while its companion flag is set, enumerations by value name, arrays as their items.

#include <string>
#include <string_view>

#include "soap/remotable.h"

namespace soap {

class RemotableTypeRegistry;

// `types` supplies the item names registered for array members (may be nullptr: items are then
// named after their type).
std::string writeElement(const Remotable& object, std::string_view elementName,
                         const RemotableTypeRegistry* types = nullptr);

}  // namespace soap
