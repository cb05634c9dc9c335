// Errors thrown in handlers reach the application's handler (or the default box) and never
// cross the Qt event loop.
#include "ui/event_binding.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSpinBox>
#include <stdexcept>

#include "ui/abort.h"
#include "ui/application.h"
#include "ui/scripted_interaction.h"

namespace {

// Sends errors thrown in signal handlers through ui::connect and ui::guarded and checks who sees
// them: the handler installed on ui::Application, the message box, or nobody. The fixture puts a
// scripted interaction in place before it creates the application, so a box that would wait for a
// user becomes an entry in script.messages. The button cases bind a lambda, click through the
// event loop and then read what was recorded, while the last case runs with no application object.
struct UnknownError {};

class UiEventBinding : public ::testing::Test {
protected:
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope{script};
    ui::Application app;
    QPushButton button;

    // Clicks the button from the event loop, as a user's click arrives.
    void clickThroughEventLoop() {
        // The queued call is only posted here and runs inside processEvents, so an error that
        // escaped the handler would have to pass through Qt's event dispatch.
        QMetaObject::invokeMethod(&button, "click", Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
};

TEST_F(UiEventBinding, DefaultHandlerShowsTheErrorsOwnMessage) {
    ui::connect(&button, &QPushButton::clicked, &button,
                [] { throw std::runtime_error("Falha ao abrir a consulta"); });
    clickThroughEventLoop();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "Falha ao abrir a consulta");
    EXPECT_EQ(script.messages[0].type, ui::MessageType::Error);
    EXPECT_EQ(script.messages[0].buttons, unsigned(ui::Button::Ok));
}

TEST_F(UiEventBinding, InstalledHandlerReceivesSenderAndError) {
    QObject* seenSender = nullptr;
    QString seenMessage;
    app.setExceptionHandler([&](QObject* sender, const std::exception& e) {
        seenSender = sender;
        seenMessage = QString::fromUtf8(e.what());
    });
    ui::connect(&button, &QPushButton::clicked, &button, [] { throw std::runtime_error("ORA-1"); });
    clickThroughEventLoop();
    EXPECT_EQ(seenSender, &button);
    EXPECT_EQ(seenMessage, "ORA-1");
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(UiEventBinding, SilentAbortReachesNobody) {
    int handled = 0;
    app.setExceptionHandler([&](QObject*, const std::exception&) { ++handled; });
    ui::connect(&button, &QPushButton::clicked, &button, [] { ui::silentAbort(); });
    // The first click meets the counting handler and the second, after the reset, the default one,
    // so the two checks below cover both routes.
    clickThroughEventLoop();
    app.resetExceptionHandler();
    clickThroughEventLoop();
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(UiEventBinding, ErrorOfTheHandlerItselfGoesToTheDefaultBox) {
    // The click raises "primeiro", and the handler answers it with an error of its own. Only that
    // second text may appear, in exactly one box.
    app.setExceptionHandler(
        [](QObject*, const std::exception&) { throw std::runtime_error("catálogo indisponível"); });
    ui::connect(&button, &QPushButton::clicked, &button,
                [] { throw std::runtime_error("primeiro"); });
    clickThroughEventLoop();
    ASSERT_EQ(script.messageTexts(), QStringList{"catálogo indisponível"});
}

TEST_F(UiEventBinding, NonStandardExceptionIsReportedAsUnknown) {
    ui::connect(&button, &QPushButton::clicked, &button, [] { throw UnknownError(); });
    clickThroughEventLoop();
    EXPECT_EQ(script.messageTexts(), QStringList{"Erro desconhecido"});
}

TEST_F(UiEventBinding, HandlerTakesTheSignalsArgumentsOrNone) {
    QSpinBox spin;
    int received = -1, calls = 0;
    ui::connect(&spin, &QSpinBox::valueChanged, &spin, [&](int value) { received = value; });
    ui::connect(&spin, &QSpinBox::valueChanged, &spin, [&] { ++calls; });
    // A new spin box holds 0, so setting 7 is a real change and emits valueChanged once, which
    // runs both lambdas.
    spin.setValue(7);
    EXPECT_EQ(received, 7);
    EXPECT_EQ(calls, 1);
}

TEST(UiEventBindingWithoutApplication, DefaultBoxStillShowsTheError) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    // An application left over from another test would make this case meaningless, so its absence
    // is checked first.
    ASSERT_EQ(ui::Application::instance(), nullptr);
    ui::guarded(nullptr, [] { throw std::runtime_error("sem aplicação"); });
    EXPECT_EQ(script.messageTexts(), QStringList{"sem aplicação"});
}

}  // namespace
