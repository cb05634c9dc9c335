// Forms shown modally through the seam, with Qt's loop and with the scripted double.
#include "ui/form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "ui/interaction.h"
#include "ui/scripted_interaction.h"

namespace {

// Checks how a form's modal run ends and what it returns, first with Qt's own loop and then with a
// scripted interaction that replaces it. Since showModal blocks under Qt, those tests queue their
// action on a timer beforehand. The scripted tests use onModal and messageAnswers instead and read
// back what was recorded. The rest covers the busy cursor and the clipboard.
TEST(UiForm, QtModalLoopEndsWithTheModalResult) {
    ui::Form form;
    form.setCaption("Janela");
    // A zero timer fires only once an event loop runs, so this lambda executes inside the loop
    // that showModal starts.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.showingModally());
        form.setModalResult(ui::ModalResult::Ok);
    });
    EXPECT_EQ(form.showModal(), ui::ModalResult::Ok);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.showingModally());
}

TEST(UiForm, ClosingAModalFormGivesCancel) {
    ui::Form form;
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.showModal(), ui::ModalResult::Cancel);
}

TEST(UiForm, AFormDeletedInsideItsOwnModalLoopEndsItWithCancel) {
    // Under ASan a member written after the loop is a use after free of the deleted form.
    QPointer<ui::Form> form = new ui::Form;
    // The timer's context is qApp and not the form, because the lambda deletes the form while it
    // is still running.
    QTimer::singleShot(0, qApp, [&] {
        ASSERT_TRUE(form && form->showingModally());
        delete form.data();
    });
    EXPECT_EQ(form->showModal(), ui::ModalResult::Cancel);
    EXPECT_TRUE(form.isNull());
}

TEST(UiForm, ModalResultOnAModelessFormIsOnlyStored) {
    ui::Form form;
    form.show();
    form.setModalResult(ui::ModalResult::Ok);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.modalResult(), ui::ModalResult::Ok);
}

TEST(UiForm, EscapeAndEnterHaveNoBuiltInMeaning) {
    ui::Form form;
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
}

TEST(UiScriptedInteraction, ShowsTheFormRunsTheScriptAndRecords) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    ui::Form form;
    form.setCaption("Pesquisa ");
    bool visibleDuringScript = false;
    // The script runs in place of a user while the form is visible, and the number it returns
    // becomes the result of showModal.
    script.onModal = [&](ui::Form& shown) {
        visibleDuringScript = shown.isVisible();
        return int(ui::ModalResult::Ok);
    };
    EXPECT_EQ(form.showModal(), ui::ModalResult::Ok);
    EXPECT_TRUE(visibleDuringScript);
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(script.modalShowings.size(), 1u);
    EXPECT_EQ(script.modalShowings[0].caption, "Pesquisa ");
    EXPECT_EQ(script.modalShowings[0].className, "ui::Form");
}

TEST(UiScriptedInteraction, WithoutScriptTheFormsOwnResultOrCancel) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    ui::Form form;
    EXPECT_EQ(form.showModal(), ui::ModalResult::Cancel);
}

TEST(UiScriptedInteraction, AnswersMessagesInOrderThenWithTheFirstButton) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    // One answer serves two questions: the first call takes No, the second finds the list empty
    // and gets Yes, the first button of the question.
    script.messageAnswers = {ui::Button::No};
    ui::Message question{ui::MessageType::Confirmation, "", "Continuar?", ui::Yes | ui::No};
    EXPECT_EQ(ui::interaction().message(question), ui::Button::No);
    EXPECT_EQ(ui::interaction().message(question), ui::Button::Yes);
    EXPECT_EQ(script.messages.size(), 2u);
}

TEST(UiBusyCursor, RestoresTheDefaultCursorAlsoOnFailure) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    try {
        // The cursor object lives inside the try block, so unwinding destroys it before the catch
        // is entered, giving the recorded sequence true, false.
        ui::BusyCursor busy;
        EXPECT_TRUE(script.busy);
        throw std::runtime_error("falhou");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(script.busy);
    EXPECT_EQ(script.cursorChanges, (std::vector<bool>{true, false}));
}

TEST(UiQtInteraction, BusyCursorIsScreenWideNotAStack) {
    ui::interaction().setBusyCursor(true);
    // Qt keeps override cursors on a stack where each set needs its own restore. Setting busy
    // twice and clearing it once must still leave no override.
    ui::interaction().setBusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::interaction().setBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(UiQtInteraction, ClipboardRoundTrip) {
    ui::interaction().setClipboardText("****** Mensagem Técnica ******\r\n");
    EXPECT_EQ(ui::interaction().clipboardText(), "****** Mensagem Técnica ******\r\n");
}

}  // namespace
