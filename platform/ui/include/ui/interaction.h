// The one seam through which the library talks to the user: modal showing, message boxes and
// message dialogs, file and print dialogs, the clipboard, the beep and the hourglass cursor.
// Production uses Qt; tests install a scripted double.
#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class QPrinter;

namespace ui {

class Form;

enum class MessageType { Warning, Error, Information, Confirmation, Custom };

// Buttons of a message; combined as a bit mask.
enum Button : unsigned {
    NoButton = 0,
    Ok = 1 << 0,
    Cancel = 1 << 1,
    Yes = 1 << 2,
    No = 1 << 3,
    Abort = 1 << 4,
    Retry = 1 << 5,
    Ignore = 1 << 6,
};

struct Message {
    MessageType type = MessageType::Information;
    QString title;
    QString text;
    unsigned buttons = Button::Ok;
};

struct FileRequest {
    QString title;
    QString directory;
    QString fileName;
    QString filter;  // "PDF (*.pdf);;Excel (*.xlsx)"
    QString defaultSuffix;
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // Shows `form` modally and returns its modal result once it closes.
    virtual int showModal(Form& form) = 0;
    // Shows a message box or message dialog and returns the button chosen.
    virtual Button message(const Message& message) = 0;
    // The save dialog; empty when cancelled.
    virtual QString saveFileName(const FileRequest& request) = 0;
    // The print dialog on `printer`; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() = 0;
    virtual void beep() = 0;
    // Hourglass on (true) or back to the default cursor (false).
    virtual void setBusyCursor(bool busy) = 0;
    // Opens a file in the desktop's program for it; false when no program could be started.
    virtual bool openFile(const QString& path) = 0;
};

// The interaction in use: the Qt one unless a test installed another.
Interaction& interaction();

// Installs `replacement` for its own lifetime and restores the previous interaction after.
class ScopedInteraction {
public:
    explicit ScopedInteraction(Interaction& replacement);
    ~ScopedInteraction();
    ScopedInteraction(const ScopedInteraction&) = delete;
    ScopedInteraction& operator=(const ScopedInteraction&) = delete;

private:
    Interaction* previous_;
};

// Shows the hourglass for its lifetime, restoring the default cursor however the scope ends.
class BusyCursor {
public:
    BusyCursor() { interaction().setBusyCursor(true); }
    ~BusyCursor() { interaction().setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Shortcut for a message with a single OK button.
void showMessage(MessageType type, const QString& text);

// Captions of the standard message dialogs, one text property each: the kind captions
// "Warning", "Error", "Information", "Confirm" (shown when a message has no title of its own)
// and the button captions "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All",
// "NoToAll", "YesToAll", "Help". Properties, so that a window's translator switches them with
// its language like any caption; they hold for every message shown from then on.
QObject& messageDialogTexts();

// A message's caption and its buttons' captions, as every interaction shows them.
struct MessageCaptions {
    QString title;
    std::vector<std::pair<Button, QString>> buttons;  // in the order of the Button bits
};
MessageCaptions captionsOf(const Message& message);

}  // namespace ui
