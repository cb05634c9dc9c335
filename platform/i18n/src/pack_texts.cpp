/*
 * Looks up texts by id through one shared, unowned Localizer, or in the built-in texts while none
 * is set.
 */
#include "i18n/pack_texts.h"

#include "i18n/localizer.h"

namespace i18n {
namespace {
const Localizer* current = nullptr;
}

void setPackLocalizer(const Localizer* localizer) {
    current = localizer;
}

const Localizer* packLocalizer() {
    return current;
}

QString packText(const QString& id) {
    return current ? current->text(id) : Localizer::builtInTexts().value(id);
}

}  // namespace i18n
