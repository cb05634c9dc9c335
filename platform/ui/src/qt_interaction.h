// The production interaction: real Qt dialogs, clipboard and cursor.
#pragma once

#include "ui/interaction.h"

namespace ui {

class QtInteraction : public Interaction {
public:
    int showModal(Form& form) override;
    Button message(const Message& message) override;
    QString saveFileName(const FileRequest& request) override;
    bool choosePrinter(QPrinter& printer) override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() override;
    void beep() override;
    void setBusyCursor(bool busy) override;
    // Spreadsheets (the only files the library opens): the desktop's program, else LibreOffice
    // Calc.
    bool openFile(const QString& path) override;
};

}  // namespace ui
