// Shortcuts resolved along the focus chain: the focused control's context menu first, then each
// enclosing widget's, up to the window.
#include "ui/shortcut_routing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with a menu (F3, Esc, Return), a panel with a menu (F3) holding an edit with its own
// menu (Return), and a second edit outside the panel without a menu.
struct Window {
    QWidget window;
    QWidget* panel = new QWidget(&window);
    QLineEdit* inner = new QLineEdit(panel);
    QLineEdit* outer = new QLineEdit(&window);
    QMenu windowMenu, panelMenu, innerMenu;
    QStringList fired;

    QAction* add(QMenu& menu, const QString& name, QKeySequence key) {
        QAction* action = menu.addAction(name);
        action->setShortcut(key);
        QObject::connect(action, &QAction::triggered, [this, name] { fired << name; });
        return action;
    }

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        layout->addWidget(outer);
        new QVBoxLayout(panel);
        panel->layout()->addWidget(inner);
        add(windowMenu, "window.F3", Qt::Key_F3);
        add(windowMenu, "window.Esc", Qt::Key_Escape);
        add(windowMenu, "window.Return", Qt::Key_Return);
        add(panelMenu, "panel.F3", Qt::Key_F3);
        add(innerMenu, "inner.Return", Qt::Key_Return);
        ui::setContextMenu(&window, &windowMenu);
        ui::setContextMenu(panel, &panelMenu);
        ui::setContextMenu(inner, &innerMenu);
        ui::ShortcutRouter::install(&window);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }

    QString press(QWidget* focus, int key) {
        fired.clear();
        focus->setFocus();
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
        return fired.join(",");
    }
};

TEST(ShortcutRouting, TheNearestMenuWinsAndOnlyOneActionFires) {
    Window w;
    struct Case {
        QWidget* focus;
        int key;
        const char* fired;
    };
    const Case cases[] = {
        {w.inner, Qt::Key_Return, "inner.Return"},  // Qt alone fires neither of the two Returns
        {w.inner, Qt::Key_Enter, "inner.Return"},   // keypad Enter counts as Return
        {w.inner, Qt::Key_F3, "panel.F3"},
        {w.inner, Qt::Key_Escape, "window.Esc"},
        {w.outer, Qt::Key_F3, "window.F3"},
        {w.outer, Qt::Key_Return, "window.Return"},
        {w.outer, Qt::Key_F5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fired);
        EXPECT_EQ(w.press(c.focus, c.key), c.fired);
    }
}

TEST(ShortcutRouting, ARoutedKeyNeverReachesTheControlAndDisabledActionsPassItOn) {
    Window w;
    w.inner->setText("abc");
    w.inner->setCursorPosition(3);
    // A menu that claims a letter keeps it out of the edit.
    w.add(w.innerMenu, "inner.X", Qt::Key_X);
    EXPECT_EQ(w.press(w.inner, Qt::Key_X), "inner.X");
    EXPECT_EQ(w.inner->text(), "abc");
    // A disabled action is skipped and the enclosing menu answers.
    w.innerMenu.actions().first()->setEnabled(false);
    EXPECT_EQ(w.press(w.inner, Qt::Key_Return), "window.Return");
    // Keys that resolve to nothing reach the control.
    w.press(w.inner, Qt::Key_Y);
    EXPECT_EQ(w.inner->text(), "abcy");
}

TEST(ShortcutRouting, ResolutionIsAPureLookupOverTheChain) {
    Window w;
    const QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(ui::resolveShortcut(w.inner, f3)->text(), "panel.F3");
    EXPECT_EQ(ui::resolveShortcut(w.outer, f3)->text(), "window.F3");
    ui::setContextMenu(&w.window, nullptr);
    EXPECT_EQ(ui::resolveShortcut(w.outer, f3), nullptr);
}

}  // namespace
