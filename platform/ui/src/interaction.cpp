/*
 * Gives the program one access point for messages and modal forms, which a scope can replace.
 * showMessage() here and Form::showModal() both ask interaction() at each call, so a
 * ScopedInteraction takes over both while it lives. The captions come from a shared text object
 * whose properties can be changed at run time.
 */
#include "ui/interaction.h"

#include <QObject>
#include <QVariant>

#include "qt_interaction.h"

namespace ui {
namespace {

// Not owned; null selects the built-in QtInteraction.
Interaction* installed = nullptr;

constexpr std::pair<const char*, const char*> defaultCaptions[] = {
    {"Warning", "Aviso"},
    {"Error", "Erro"},
    {"Information", "Informação"},
    {"Confirm", "Confirmação"},
    {"Yes", "&Yes"},
    {"No", "&No"},
    {"OK", "OK"},
    {"Cancel", "Cancel"},
    {"Abort", "&Abort"},
    {"Retry", "&Retry"},
    {"Ignore", "&Ignore"},
    {"All", "&All"},
    {"NoToAll", "N&o to All"},
    {"YesToAll", "Yes to &All"},
    {"Help", "&Help"},
};

// The order here is the order of the buttons in captionsOf(), whatever order the message's flags
// were combined in.
constexpr std::pair<Button, const char*> buttonNames[] = {
    {Button::Ok, "OK"},         {Button::Cancel, "Cancel"}, {Button::Yes, "Yes"},
    {Button::No, "No"},         {Button::Abort, "Abort"},   {Button::Retry, "Retry"},
    {Button::Ignore, "Ignore"},
};

const char* kindName(MessageType type) {
    switch (type) {
        case MessageType::Warning:
            return "Warning";
        case MessageType::Error:
            return "Error";
        case MessageType::Information:
            return "Information";
        case MessageType::Confirmation:
            return "Confirm";
        // Has no title of its own, so captionsOf() leaves the title empty.
        case MessageType::Custom:
            break;
    }
    return nullptr;
}

}  // namespace

QObject& messageDialogTexts() {
    static QObject texts;
    // Filled once, on the first call, so captions set later through the returned object are not
    // overwritten by the defaults.
    static const bool filled = [] {
        texts.setObjectName(QStringLiteral("MessageDialogTexts"));
        for (auto [name, text] : defaultCaptions) texts.setProperty(name, QString::fromUtf8(text));
        return true;
    }();
    (void)filled;
    return texts;
}

MessageCaptions captionsOf(const Message& message) {
    const QObject& texts = messageDialogTexts();
    MessageCaptions captions;
    captions.title = message.title;
    // A title given by the message wins over the one for its type.
    if (captions.title.isEmpty())
        if (const char* kind = kindName(message.type))
            captions.title = texts.property(kind).toString();
    for (auto [button, name] : buttonNames)
        if (message.buttons & button)
            captions.buttons.emplace_back(button, texts.property(name).toString());
    return captions;
}

Interaction& interaction() {
    if (installed) return *installed;
    static QtInteraction qt;
    return qt;
}

// The replacement must outlive this object. Scopes nest, each remembering the one before, and must
// end in reverse order for the right one to come back.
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
