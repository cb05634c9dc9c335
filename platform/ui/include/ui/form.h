// Base of every window of the library: a top-level window that can be shown modelessly or
// modally (through the interaction seam) and ends a modal showing with a modal result.
#pragma once

#include <QDialog>
#include <QString>

namespace ui {

namespace ModalResult {
enum : int { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
}

class Form : public QDialog {
    Q_OBJECT

public:
    explicit Form(QWidget* parent = nullptr);

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    int modalResult() const { return modalResult_; }
    // A non-zero result ends a modal showing; on a modeless window it is only stored.
    void setModalResult(int result);
    bool showingModally() const { return showingModally_; }

    // Shows the window modally through the interaction seam; returns the modal result.
    int showModal();
    // The Qt modal loop; called by the Qt interaction only. A form deleted inside its own loop
    // gives Cancel.
    int execModal();

    // Deletes the window once the pending events have been handled.
    void release() { deleteLater(); }

    void reject() override;

protected:
    // Esc and Enter carry no built-in meaning; the window's own key handling decides.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int modalResult_ = ModalResult::None;
    bool showingModally_ = false;
};

}  // namespace ui
