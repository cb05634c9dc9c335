// The toolbar strip: its geometry, buttons that never take the focus, handlers guarded.
#include "ui/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

#include "ui/application.h"
#include "ui/form.h"

namespace {

TEST(UiToolBar, StripGeometryFollowsTheWindowWidth) {
    ui::Form window;
    window.resize(400, 200);
    ui::ToolBarPanel panel(&window);
    ui::SpeedButton* button = panel.ToolBar1->addButton("B_Sair", "&Sair", "Fechar a janela");
    window.show();
    // The window is shown before the geometry is read because Qt holds back a hidden widget's
    // resize event until it is shown.
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 400, 37));
    EXPECT_EQ(panel.Panel_TopToolBar->geometry(), QRect(0, 0, 400, 5));
    EXPECT_EQ(panel.ToolBar1->geometry(), QRect(0, 5, 400, 30));
    // QRect::bottom() is y + height - 1, so 36 is the last row of a 37-pixel strip: the bevel ends
    // flush with the panel.
    EXPECT_EQ(panel.Bevel_Panel->geometry().bottom(), 36);
    EXPECT_EQ(button->size(), QSize(65, 26));
    EXPECT_EQ(button->hint(), "Fechar a janela");
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    window.resize(600, 200);
    EXPECT_EQ(panel.width(), 600);
}

TEST(UiToolBar, ClickingAButtonLeavesTheFocusInTheFieldAndRoutesErrors) {
    ui::Application app;
    QStringList errors;
    app.setExceptionHandler(
        [&](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    ui::Form window;
    ui::ToolBarPanel panel(&window);
    ui::SpeedButton* button = panel.ToolBar1->addButton("B_Visualiza", "&Visualiza", "");
    auto* edit = new QLineEdit(&window);
    edit->move(10, 50);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Taken inside the handler, since a look after the click could miss a focus that left the
    // field and came back.
    QWidget* focusedDuringClick = nullptr;
    button->OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, button);
        focusedDuringClick = QApplication::focusWidget();
        throw std::runtime_error("falhou");
    };
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(focusedDuringClick, edit);
    // Comparing the whole list also proves that the exception was reported exactly once.
    EXPECT_EQ(errors, QStringList{"falhou"});
}

}  // namespace
