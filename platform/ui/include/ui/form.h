// Base of every window of the library: a top-level window that can be shown modelessly or
// modally (through the interaction seam) and ends a modal showing with a modal result.
//
// Life-cycle hooks run when the whole object exists, never from a base constructor or
// destructor: formCreated once, right after construction through Application::create<T>(), or
// else before the first show or from the first pass of the event loop, whichever comes first;
// formShown on every show the program asks for; formDestroying once before the window goes,
// when it is released (deleteLater), closed with delete-on-close or deleted by the application
// object. A plain `delete` skips formDestroying: use release() for windows with a destroy hook.
// Errors thrown by a hook go to the application's exception handler.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <vector>

class QKeyEvent;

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

    // Runs formCreated unless it already ran. Called by Application::create<T>().
    void runCreateHooks();
    // Runs formDestroying unless it already ran.
    void runDestroyHooks();

    // Key preview: the window sees every key press meant for one of its controls first.
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on);

protected:
    virtual void formCreated() {}
    virtual void formShown() {}
    virtual void formDestroying() {}
    // With key preview on: a key press for `receiver` (the focused control) before that control
    // gets it. Return
    // true to consume the key; the control then never sees it.
    virtual bool previewKeyPress(QWidget* receiver, QKeyEvent* event);

    // Enter in a single-line field: consumes the key and moves the focus to the next control
    // in tab order. In a grid (a table view, or an editor inside one) selects the next column,
    // from the last wrapping to the first, and passes the key on. A multi-line text keeps its
    // Enter. Returns true when the key was consumed.
    bool enterMovesToNextField(QWidget* receiver, QKeyEvent* event);

    // Esc and Enter carry no built-in meaning; the window's own key handling decides.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int modalResult_ = ModalResult::None;
    bool showingModally_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool keyPreview_ = false;
    std::vector<const QEvent*> redelivering_;
};

// The font the library's windows are designed in ("MS Sans Serif", 8 pt), with a metric-alike
// substitute where the design font is not installed.
QFont designFont();

}  // namespace ui
