/*
 * Stands in for a user: it records the requests it gets and replies with answers set beforehand
 * instead of opening dialogs. Queued message and file answers are used up in order; an empty queue
 * gives a default button or an empty file name.
 */
#include "ui/scripted_interaction.h"

#include <QPointer>

#include "ui/form.h"

namespace ui {

int ScriptedInteraction::showModal(Form& form) {
    modalShowings.push_back({QString::fromUtf8(form.metaObject()->className()), form.caption()});
    // onModal may delete the form, so the form is touched afterwards only while this pointer is
    // still set.
    QPointer<Form> guard(&form);
    form.setModalResult(ModalResult::None);
    form.show();
    int result = onModal ? onModal(form) : form.modalResult();
    if (guard) {
        if (!onModal && result == ModalResult::None) result = ModalResult::Cancel;
        form.hide();
    }
    return result;
}

Button ScriptedInteraction::message(const Message& shown) {
    messages.push_back(shown);
    messageCaptions.push_back(captionsOf(shown));
    if (!messageAnswers.empty()) {
        const Button answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // The lowest set bit wins: for buttons 6 (binary 110) the answer is 2. The loop ends when the
    // shift leaves 0.
    for (unsigned bit = 1; bit != 0; bit <<= 1)
        if (shown.buttons & bit) return static_cast<Button>(bit);
    return Button::NoButton;
}

QString ScriptedInteraction::saveFileName(const FileRequest& request) {
    saveRequests.push_back(request);
    if (saveAnswers.empty()) return QString();
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool ScriptedInteraction::choosePrinter(QPrinter&) {
    ++printerRequests;
    return printerAccepted;
}

QStringList ScriptedInteraction::messageTexts() const {
    QStringList texts;
    for (const Message& m : messages) texts << m.text;
    return texts;
}

}  // namespace ui
