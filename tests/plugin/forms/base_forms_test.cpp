// The base windows: sizes of their design, the toolbar, Esc and Sair closing, the create step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "controls/NumEdit.h"
#include "forms/C_Consult_Form5.h"
#include "forms/C_Form5.h"
#include "forms/C_Global_Form5.h"
#include "forms/C_Print_Form5.h"
#include "forms_test_support.h"
#include "ui/application.h"
#include "ui/scripted_interaction.h"

namespace {

// Buttons of the toolbar, visible or not, in order.
QStringList buttonNames(const ui::ToolBar& bar) {
    QStringList names;
    // Hidden buttons stay in the list with "(oculto)" after their name, so one comparison checks
    // order and visibility together. isHidden() tells an explicit hide and does not depend on the
    // window being on screen.
    for (QObject* child : bar.children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->objectName() != "Panel_Separator_1")
            names << w->objectName() + (w->isHidden() ? "(oculto)" : "");
    return names;
}

// Every caption fits its button: the size the caption asks for against the button's own.
void expectCaptionsFit(const QWidget& window) {
    for (const ui::SpeedButton* b : window.findChildren<ui::SpeedButton*>()) {
        EXPECT_EQ(b->size(), QSize(65, 26)) << b->objectName().toStdString();
        // sizeHint() is the width the caption asks for, so a longer caption fails here before a
        // user sees it cut off at 65 pixels.
        EXPECT_LE(b->sizeHint().width(), b->width())
            << b->objectName().toStdString() << " \"" << b->caption().toStdString() << "\"";
        // A button that never takes the focus leaves it in the field being edited, so a click
        // alone does not end the edit.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

TEST(FormsBase, EachWindowHasItsDesignedSizeToolbarAndButtons) {
    struct Case {
        // A factory, not a window: each window is built when its case runs and deleted at the end
        // of that pass, so no two cases have windows alive at once.
        std::function<ui::Form*()> make;
        QSize client;
        bool fixed;
        QString caption;
        QStringList buttons;
    };
    const Case cases[] = {
        {[] { return new TF_Global_Form5; }, {398, 210}, true, "<Inserir um Título>", {}},
        {[] { return new TF_Single_Form5; }, {398, 210}, false, "<Inserir um Título>", {"B_Sair"}},
        {[] { return new TF_Consult_Form5; },
         {398, 210},
         false,
         "F_Consult_Form5",
         {"B_Sair", "ToolButton1", "B_Localiza", "b_detalhe", "b_imprime", "b_grafico(oculto)"}},
        {[] { return new TF_Print_Form5; },
         {481, 199},
         true,
         "Relatorio",
         {"B_Visualiza", "B_Imprime", "B_Exportar(oculto)", "B_Envia(oculto)", "B_Sair",
          "ToolButton1"}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ui::Form> window(c.make());
        window->show();
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(window->size(), c.client);
        // A window counts as fixed when its minimum and maximum sizes are equal.
        EXPECT_EQ(window->minimumSize() == window->maximumSize(), c.fixed);
        EXPECT_EQ(window->caption(), c.caption);
        auto* panel = window->findChild<ui::ToolBarPanel*>("Panel_ToolBar");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->geometry(), QRect(0, 0, c.client.width(), 37));
        // The bar lies inside the panel: it starts at 5 and is 30 high, so it ends at 35 of the
        // panel's 37 pixels.
        EXPECT_EQ(panel->ToolBar1->geometry(), QRect(0, 5, c.client.width(), 30));
        EXPECT_EQ(buttonNames(*panel->ToolBar1), c.buttons);
        // Only visible buttons are held to y = 2, which centres their 26 pixels in the 30 of the
        // bar. Hidden ones still go through expectCaptionsFit below.
        for (const ui::SpeedButton* b : window->findChildren<ui::SpeedButton*>())
            if (b->isVisible()) {
                EXPECT_EQ(b->y(), 2) << b->objectName().toStdString();
            }
        expectCaptionsFit(*window);
    }
}

// A single-record window with one field.
template <class Base>
class WithField : public Base {
public:
    // The window is the field's parent and deletes it. At y = 60 the field lies clear of the
    // toolbar panel, which ends at 37.
    WithField() {
        field = new QLineEdit(this);
        field->move(10, 60);
    }
    QLineEdit* field;
};

TEST(FormsBase, EscAndSairCloseEveryWindowDerivedFromTheSingleForm) {
    const std::vector<std::function<TF_Single_Form5*()>> makers = {
        [] { return new WithField<TF_Single_Form5>; },
        [] { return new WithField<TF_Consult_Form5>; }};
    for (const auto& make : makers) {
        std::unique_ptr<TF_Single_Form5> window(make());
        // The template declares no Q_OBJECT, so the meta object gives the name of the base window,
        // which is what tells the two passes apart.
        SCOPED_TRACE(window->metaObject()->className());
        auto* field = window->findChild<QLineEdit*>();
        window->show();
        window->activateWindow();
        // Focus and key presses reach the field dependably only in an active window, so the test
        // stops here if activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());

        // Closing only hides the window; the unique_ptr still owns it, so the same object can be
        // shown again for the next way of closing.
        window->show();
        QTest::mouseClick(window->B_Sair, Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());

        // shown modally: Esc ends the modal showing with Cancel
        ui::ScriptedInteraction script;
        ui::ScopedInteraction scope(script);
        // This handler runs in place of the modal loop and its return value becomes the result of
        // showModal(). If Esc left the window open it returns None, and the expectation below
        // fails.
        script.onModal = [](ui::Form& shown) {
            shown.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            QTest::keyClick(&shown, Qt::Key_Escape);
            return shown.isVisible() ? int(ui::ModalResult::None) : int(ui::ModalResult::Cancel);
        };
        EXPECT_EQ(window->showModal(), ui::ModalResult::Cancel);
    }
}

// A code field and a text field, as the report windows have them.
template <typename Base>
class WithTwoFields : public Base {
public:
    // Qt's tab order follows creation, so code must be created before name for Enter to go from
    // one to the other. The object name is what the test finds the second field by.
    WithTwoFields() {
        code = new TNumEdit(this);
        code->move(10, 60);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("name"));
        name->move(10, 90);
    }
    TNumEdit* code;
    QLineEdit* name;
};

// Enter moves to the next field in both roots of the windows, and the number edit never sees it
// (its filter would refuse it with a beep).
TEST(FormsBase, EnterMovesToTheNextFieldWithoutABeep) {
    const std::vector<std::function<QWidget*()>> makers = {
        [] { return new WithTwoFields<TF_Single_Form5>; },
        [] { return new WithTwoFields<TF_Print_Form5>; }};
    for (const auto& make : makers) {
        std::unique_ptr<QWidget> window(make());
        SCOPED_TRACE(window->metaObject()->className());
        ui::ScriptedInteraction script;
        ui::ScopedInteraction scope(script);
        auto* code = window->findChild<TNumEdit*>();
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("name"));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        code->setFocus();
        QTest::keyClicks(code, "12");
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(window->focusWidget(), name);
        QTest::keyClick(name, Qt::Key_Enter);  // the keypad's Enter too
        // Where the focus goes after the last field is left open; the test only requires that it
        // leaves name.
        EXPECT_NE(window->focusWidget(), name);
        // One count covers both Enter presses, since the script is new for each window.
        EXPECT_EQ(script.beeps, 0);
        EXPECT_EQ(double(code->Value()), 12);
        EXPECT_TRUE(window->isVisible());  // Enter is no default button
    }
}

TEST(FormsBase, CreationLetsPendingMessagesRunOnce) {
    ui::Application app;
    bool pendingRan = false;
    // A zero timer fires only when events are processed. The test itself never runs an event loop,
    // so the flag can only be set from within create().
    QTimer::singleShot(0, [&] { pendingRan = true; });
    auto* window = app.create<TF_Single_Form5>();
    EXPECT_TRUE(pendingRan);  // handled during FormCreate, before create() returned
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
