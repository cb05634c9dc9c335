/*
 * Carries out the library's requests to the user and the desktop through Qt. The message, file and
 * print dialogs block until the user closes them and take the active window as parent. Their
 * outcome is turned into the library's own types, and a cancelled file or printer dialog comes
 * back as an empty name or false. Nothing is kept here between calls; the busy cursor lives in
 * QApplication.
 */
#include "qt_interaction.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>

#include "ui/application.h"
#include "ui/desktop_open.h"
#include "ui/form.h"

namespace ui {
namespace {

QWidget* dialogParent() {
    if (auto* active = QApplication::activeWindow()) return active;
    return nullptr;
}

QMessageBox::Icon iconOf(MessageType type) {
    switch (type) {
        case MessageType::Warning:
            return QMessageBox::Warning;
        case MessageType::Error:
            return QMessageBox::Critical;
        case MessageType::Information:
            return QMessageBox::Information;
        case MessageType::Confirmation:
            return QMessageBox::Question;
        case MessageType::Custom:
            break;
    }
    return QMessageBox::NoIcon;
}

// Read in both directions by message(): from our button to Qt's when building the box, and back
// again for the answer. A Button without an entry here gets no push button.
constexpr std::pair<Button, QMessageBox::StandardButton> buttonMap[] = {
    {Button::Ok, QMessageBox::Ok},         {Button::Cancel, QMessageBox::Cancel},
    {Button::Yes, QMessageBox::Yes},       {Button::No, QMessageBox::No},
    {Button::Abort, QMessageBox::Abort},   {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},
};

}  // namespace

int QtInteraction::showModal(Form& form) {
    return form.execModal();
}

// With no buttons in the captions, QMessageBox adds an Ok of its own, which comes back as
// Button::Ok.
Button QtInteraction::message(const Message& message) {
    const MessageCaptions captions = captionsOf(message);
    QMessageBox box(iconOf(message.type), captions.title, message.text, QMessageBox::NoButton,
                    dialogParent());
    // The standard button keeps its role, which Qt uses for placing it and for Esc; only its label
    // is replaced by our caption.
    for (const auto& [button, caption] : captions.buttons)
        for (auto [ours, qt] : buttonMap)
            if (ours == button) box.addButton(qt)->setText(caption);
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (auto [ours, qt] : buttonMap)
        if (qt == chosen) return ours;
    return Button::Cancel;
}

QString QtInteraction::saveFileName(const FileRequest& request) {
    QFileDialog dialog(dialogParent(), request.title, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension: with the suffix "xlsx", "report" becomes
    // "report.xlsx".
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

bool QtInteraction::choosePrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

// A given runner handles the whole choice. Otherwise a temporary QPrinter carries the settings
// into the system dialog and back, and choice is written only after the user accepts.
bool QtInteraction::choosePrint(PrintChoice& choice, const PrintDialogRunner& dialog) {
    if (dialog) return dialog(choice);
    // The system's dialog knows printers only.
    QPrinter printer;
    if (!choice.printerName.isEmpty()) printer.setPrinterName(choice.printerName);
    printer.setCopyCount(std::max(1, choice.copies));
    QPrintDialog system(&printer, dialogParent());
    system.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A pageCount of 12 allows pages 1 to 12; a count of 0 or less still gives the valid range 1
    // to 1.
    system.setMinMax(1, std::max(1, choice.pageCount));
    if (system.exec() != QDialog::Accepted) return false;
    choice.output = PrintChoice::Output::Printer;
    choice.printerName = printer.printerName();
    choice.copies = printer.copyCount();
    // Both ends are written in either case, so a range left in choice from an earlier run does not
    // survive: pages 3 to 5 give 3 and 5, no range gives 1 and 0.
    const bool ranged = printer.printRange() == QPrinter::PageRange;
    choice.fromPage = ranged ? printer.fromPage() : 1;
    choice.toPage = ranged ? printer.toPage() : 0;
    return true;
}

void QtInteraction::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtInteraction::clipboardText() {
    return QGuiApplication::clipboard()->text();
}

void QtInteraction::beep() {
    QApplication::beep();
}

bool QtInteraction::openFile(const QString& path) {
    return openWithDesktopProgram(
        path, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        {QStringLiteral("localc")});
}

void QtInteraction::setBusyCursor(bool busy) {
    // Like a screen-wide cursor setting: not a stack, "default" means no override at all.
    if (busy) {
        // Calling this twice with true leaves a single override. One call with false then removes
        // it, along with overrides set elsewhere in the application.
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(Qt::WaitCursor);
        else
            QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace ui
