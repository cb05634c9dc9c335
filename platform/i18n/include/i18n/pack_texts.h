// The texts that the grid/editor pack's controls show, read through the localiser the library
// made current (its data module's), or the pack's built-in texts when none is.
#pragma once

#include <QString>

namespace i18n {

class Localizer;

// The localiser the pack's controls read from; null goes back to the built-in texts. The caller
// keeps `localizer` alive until it sets another.
void setPackLocalizer(const Localizer* localizer);
const Localizer* packLocalizer();

// The text of `id` (an identifier of Localizer::builtInTexts()) as the pack shows it now.
QString packText(const QString& id);

}  // namespace i18n
