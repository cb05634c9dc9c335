#include "ui/shortcut_routing.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace ui {
namespace {

constexpr const char* menuProperty = "ui_contextMenu";

// The key of an event as a shortcut compares it: keypad Enter is Return, the keypad flag drops.
QKeyCombination keyOf(const QKeyEvent& key) {
    int code = key.key();
    if (code == Qt::Key_Enter) code = Qt::Key_Return;
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(code));
}

QKeyCombination normalised(QKeyCombination combination) {
    if (combination.key() == Qt::Key_Enter)
        return QKeyCombination(combination.keyboardModifiers(), Qt::Key_Return);
    return combination;
}

QAction* findIn(const QMenu& menu, QKeyCombination wanted) {
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            if (QAction* inner = findIn(*action->menu(), wanted)) return inner;
            continue;
        }
        if (!action->isEnabled() || action->isSeparator()) continue;
        for (const QKeySequence& sequence : action->shortcuts())
            if (sequence.count() == 1 && normalised(sequence[0]) == wanted) return action;
    }
    return nullptr;
}

bool isInside(const QObject* object, const QWidget* window) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->window() == window;
}

}  // namespace

void setContextMenu(QWidget* widget, QMenu* menu) {
    // Kept as a plain QObject*, cleared when the menu goes: a QPointer<QMenu> in a QVariant would
    // register a metatype whose data lives in this library, which Qt keeps after an unload.
    if (const QMenu* previous = contextMenu(widget))
        QObject::disconnect(previous, &QObject::destroyed, widget, nullptr);
    widget->setProperty(menuProperty, QVariant::fromValue(static_cast<QObject*>(menu)));
    if (menu)
        QObject::connect(menu, &QObject::destroyed, widget,
                         [widget] { widget->setProperty(menuProperty, QVariant()); });
    widget->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    QObject::disconnect(widget, &QWidget::customContextMenuRequested, nullptr, nullptr);
    if (!menu) return;
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget](const QPoint& at) {
                         if (QMenu* m = contextMenu(widget)) m->popup(widget->mapToGlobal(at));
                     });
}

QMenu* contextMenu(const QWidget* widget) {
    return qobject_cast<QMenu*>(widget->property(menuProperty).value<QObject*>());
}

QAction* resolveShortcut(const QWidget* focus, const QKeyEvent& key) {
    const QKeyCombination wanted = keyOf(key);
    for (const QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const QMenu* menu = contextMenu(w))
            if (QAction* action = findIn(*menu, wanted)) return action;
    }
    return nullptr;
}

ShortcutRouter::ShortcutRouter(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

ShortcutRouter* ShortcutRouter::install(QWidget* window) {
    if (auto* existing = window->findChild<ShortcutRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new ShortcutRouter(window);
}

bool ShortcutRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    if (!window_ || !isInside(watched, window_)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* action = resolveShortcut(static_cast<QWidget*>(watched), *key);
    if (!action) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claims the key for the focused control, so Qt's own shortcut map stays out and the
        // key press comes back here.
        event->accept();
        return true;
    }
    action->trigger();
    return true;
}

}  // namespace ui
