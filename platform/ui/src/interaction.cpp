#include "ui/interaction.h"

#include "qt_interaction.h"

namespace ui {
namespace {

Interaction* installed = nullptr;

}  // namespace

Interaction& interaction() {
    if (installed) return *installed;
    static QtInteraction qt;
    return qt;
}

ScopedInteraction::ScopedInteraction(Interaction& replacement) : previous_(installed) {
    installed = &replacement;
}

ScopedInteraction::~ScopedInteraction() {
    installed = previous_;
}

void showMessage(MessageType type, const QString& text) {
    Message message;
    message.type = type;
    message.text = text;
    message.buttons = Button::Ok;
    interaction().message(message);
}

}  // namespace ui
