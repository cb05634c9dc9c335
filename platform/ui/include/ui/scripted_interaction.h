// Test double of the interaction seam: records what the library shows and answers from a
// script, so that modal code runs without a display, nested loops or timers.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "ui/interaction.h"

namespace ui {

class ScriptedInteraction : public Interaction {
public:
    // Modal showing: the form is shown (its show handlers run), `onModal` acts on it, then it is
    // hidden. The result is what `onModal` returns, or the form's own modal result when no
    // script is set (Cancel when the form set none).
    std::function<int(Form&)> onModal;
    // Answers to messages, in order; when none is queued the first offered button is chosen.
    std::deque<Button> messageAnswers;
    // Answers to the save dialog, in order; empty text (cancel) when none is queued.
    std::deque<QString> saveAnswers;
    bool printerAccepted = true;
    // Opening a file: the answer of `onOpenFile` when set, success otherwise.
    std::function<bool(const QString& path)> onOpenFile;

    // What was shown.
    struct ModalShowing {
        QString className;
        QString caption;
    };
    std::vector<ModalShowing> modalShowings;
    std::vector<Message> messages;
    std::vector<MessageCaptions> messageCaptions;  // of each message, as it would show
    QStringList openedFiles;
    std::vector<FileRequest> saveRequests;
    int printerRequests = 0;
    QString clipboard;
    int beeps = 0;
    bool busy = false;
    std::vector<bool> cursorChanges;

    int showModal(Form& form) override;
    Button message(const Message& message) override;
    QString saveFileName(const FileRequest& request) override;
    bool choosePrinter(QPrinter& printer) override;
    void setClipboardText(const QString& text) override { clipboard = text; }
    QString clipboardText() override { return clipboard; }
    void beep() override { ++beeps; }
    void setBusyCursor(bool on) override {
        busy = on;
        cursorChanges.push_back(on);
    }
    bool openFile(const QString& path) override {
        openedFiles << path;
        return onOpenFile ? onOpenFile(path) : true;
    }

    QStringList messageTexts() const;
};

}  // namespace ui
