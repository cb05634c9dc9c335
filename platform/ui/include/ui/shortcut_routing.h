// Shortcut resolution along the focus chain: a key is looked up in the context menu of the
// focused control, then in that of each enclosing widget up to the window, and the first enabled
// action with that shortcut fires. Qt alone fires neither of two actions with the same key in
// scope, and never an action that sits only in a hidden context menu.
#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace ui {

// Makes `menu` the context menu of `widget`: it pops up on a right click and its actions'
// shortcuts take part in the resolution. `menu` may be shared by several widgets.
void setContextMenu(QWidget* widget, QMenu* menu);
QMenu* contextMenu(const QWidget* widget);

// The action that a key press in `focus` resolves to, or null. Enter on the keypad counts as
// Return.
QAction* resolveShortcut(const QWidget* focus, const QKeyEvent& key);

// Resolves the key presses of one window. Lives as a child of that window.
class ShortcutRouter : public QObject {
    Q_OBJECT

public:
    static ShortcutRouter* install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ShortcutRouter(QWidget* window);
    QPointer<QWidget> window_;
};

}  // namespace ui
