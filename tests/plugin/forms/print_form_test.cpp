// The printable window: the click guard, the printer set-up, the translations of the toolbar
// and of the message dialogs, and a picture of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>
#include <utility>

#include "artefacts.h"
#include "data/DataModule_Library.h"
#include "forms/C_Print_Form5.h"
#include "forms_test_support.h"
#include "ui/application.h"
#include "ui/scripted_interaction.h"

namespace {

// A field that logs when it is left, as a report window's code fields check their value.
class LoggingEdit : public QLineEdit {
public:
    // The log is borrowed, not owned, so it must outlive the field: each loss of focus writes to
    // it.
    LoggingEdit(QWidget* parent, QStringList* log) : QLineEdit(parent), log_(log) {}

protected:
    void focusOutEvent(QFocusEvent* event) override {
        *log_ << "saída do campo";
        // Passed on after logging, so the line edit still does its own focus-out work.
        QLineEdit::focusOutEvent(event);
    }

private:
    QStringList* log_;
};

// A report window whose Visualiza and Imprime handlers do what each test asks.
class TestReport : public TF_Print_Form5 {
public:
    TestReport() : field(new LoggingEdit(this, &log)) { field->move(10, 60); }
    ~TestReport() override { delete field; }  // while the log it writes to still exists
    // The base handler comes first because it holds the click guard. A refused click never returns
    // from it normally, so onClick is reached only by accepted clicks. The busy state has to last
    // beyond the base call, since the repeated clicks arrive while onClick is running.
    void B_VisualizaClick(QObject* Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        onClick("Visualiza");
    }
    void B_ImprimeClick(QObject* Sender) override {
        TF_Print_Form5::B_ImprimeClick(Sender);
        onClick("Imprime");
    }
    // Must be set before a button is clicked: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(const QString&)> onClick;
    QStringList log;
    LoggingEdit* field;
};

class FormsPrintGuard : public ::testing::Test {
protected:
    FormsPrintGuard() {
        // Exceptions that reach the application end up as text in errors, so a test can tell a
        // reported failure from a silent refusal.
        app.setExceptionHandler(
            [&](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        window = app.create<TestReport>();
        window->show();
        window->activateWindow();
        // Keyboard focus exists only in an active window; without this wait the focus checks would
        // depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    ui::Application app;
    QStringList errors;
    TestReport* window;
};

TEST_F(FormsPrintGuard, ASecondClickWhileTheFirstIsHandledIsIgnored) {
    for (ui::SpeedButton* button : {window->B_Visualiza, window->B_Imprime}) {
        SCOPED_TRACE(button->objectName().toStdString());
        window->log.clear();
        bool clickedAgain = false;
        window->onClick = [&](const QString& which) {
            window->log << which;
            // Ends the recursion should the guard let a click through. With a working guard the
            // log holds one entry; without it the outer click and both inner ones would each log,
            // giving three, and the test would fail instead of looping.
            if (std::exchange(clickedAgain, true)) return;
            // the loop delivers more clicks while this one still runs
            QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(window->B_Imprime, Qt::LeftButton);
        };
        QTest::mouseClick(button, Qt::LeftButton);
        // Whether the field had the focus when the click came doesn't matter here, so only the
        // handler entries are compared.
        window->log.removeAll("saída do campo");
        EXPECT_EQ(window->log,
                  QStringList{button == window->B_Visualiza ? "Visualiza" : "Imprime"});
    }
    EXPECT_TRUE(errors.isEmpty());  // the refused clicks stop silently
}

TEST_F(FormsPrintGuard, TheFieldIsLeftBeforeTheClickIsHandled) {
    window->field->setFocus();
    // A field without focus gets no focus-out event, and the order below would then prove nothing.
    ASSERT_TRUE(window->field->hasFocus());
    window->onClick = [&](const QString& which) { window->log << which; };
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    // Comparing the whole list checks the order and also that the field is left exactly once.
    EXPECT_EQ(window->log, (QStringList{"saída do campo", "Visualiza"}));
}

TEST_F(FormsPrintGuard, AfterAHandlerFailsTheNextClickWorks) {
    int calls = 0;
    window->onClick = [&](const QString&) {
        // Thrown after the base handler has returned, so the guard must also be released when the
        // exception unwinds. If it stayed set, the second click would be refused and calls would
        // stop at 1.
        if (++calls == 1) throw std::runtime_error("Falha no relatório");
    };
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(window->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(errors, QStringList{"Falha no relatório"});
}

TEST_F(FormsPrintGuard, PrinterSetUpAsksThroughTheSeam) {
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    script.printerAccepted = false;  // the answer is not used
    // Called directly rather than clicked, so the scripted interaction alone answers and onClick,
    // unset here, is not needed.
    window->B_ConfiguraClick(window);
    EXPECT_EQ(script.printerRequests, 1);
    EXPECT_TRUE(window->isVisible());
    window->ToolButton6Click(window);
    EXPECT_FALSE(window->isVisible());
}

// The data module's dispatcher drives the translations.
class FormsPrintLanguage : public ::testing::Test {
protected:
    FormsPrintLanguage() { DataModule_Library = app.create<TDataModule_Library>(); }
    // Language 1 is put back in the destructor body, while app has not yet been destroyed.
    ~FormsPrintLanguage() override { dispatcher().setActiveLanguage(1); }
    i18n::LangDispatcher& dispatcher() { return *DataModule_Library->siLangDispatcher_Main; }

    // Captions and hints of the toolbar, and the captions of a Yes/No warning.
    static QStringList texts(const TF_Print_Form5& w) {
        // A fresh script for each call, so at(0) is the message sent just below and not one from
        // an earlier language.
        ui::ScriptedInteraction script;
        ui::ScopedInteraction scope(script);
        ui::interaction().message({ui::MessageType::Warning, "", "?", ui::Yes | ui::No});
        const ui::MessageCaptions& shown = script.messageCaptions.at(0);
        return {w.caption(),
                w.B_Visualiza->caption(),
                w.B_Imprime->caption(),
                w.B_Envia->caption(),
                w.B_Sair->caption(),
                w.B_Visualiza->hint(),
                w.B_Sair->hint(),
                shown.title,
                shown.buttons.at(0).second,
                shown.buttons.at(1).second};
    }
    ui::Application app;
};

TEST_F(FormsPrintLanguage, OpenAndLaterWindowsFollowTheDispatcher) {
    class Derived : public TF_Print_Form5 {
    public:
        Derived() { setCaption("Relatório de Frete de Compra"); }
    };
    auto* base = app.create<TF_Print_Form5>();
    auto* derived = app.create<Derived>();
    // With language 1 the window texts are Portuguese but the dialog's title and buttons are
    // English. The order must match the list built by texts().
    const QStringList portuguese = {"Relatorio",
                                    "&Visualiza",
                                    "&Imprime",
                                    "&Envia",
                                    "&Sair",
                                    "Exibir o relatório em vídeo",
                                    "Fechar a janela",
                                    "Warning",
                                    "&Yes",
                                    "&No"};
    EXPECT_EQ(texts(*base), portuguese);

    dispatcher().setActiveLanguage(2);
    // Seven of the ten entries differ from the first list; "&Imprime", "&Envia" and "&No" are the
    // same in both, so they don't show that a switch took place.
    const QStringList spanish = {"Reporte",
                                 "&Ver",
                                 "&Imprime",
                                 "&Envia",
                                 "&Salir",
                                 "Vea el informe en video",
                                 "Cierre la ventana",
                                 "Advertencia",
                                 "&Sí",
                                 "&No"};
    EXPECT_EQ(texts(*base), spanish);
    // Created after the switch, so it must pick up the active language by itself; base and derived
    // were already open and had to be updated.
    auto* later = app.create<TF_Print_Form5>();
    EXPECT_EQ(texts(*later), spanish);
    // the window's own caption row belongs to the base class only
    EXPECT_EQ(derived->caption(), "Relatório de Frete de Compra");
    EXPECT_EQ(derived->B_Sair->caption(), "&Salir");

    dispatcher().setActiveLanguage(3);
    const QStringList english = {
        "Report",           "&View",   "&Print", "&Send", "E&xit", "View the report on video",
        "Close the window", "Warning", "&Yes",   "&No"};
    EXPECT_EQ(texts(*base), english);
    EXPECT_EQ(texts(*later), english);

    dispatcher().setActiveLanguage(7);  // not a language: everything stays
    EXPECT_EQ(texts(*later), english);
    // The cast gives the braced list a single element type, which the loop needs. The widths are
    // measured with the language 3 captions, the last ones applied.
    for (TF_Print_Form5* w : {base, static_cast<TF_Print_Form5*>(derived), later}) {
        w->show();
        for (const ui::SpeedButton* b : w->findChildren<ui::SpeedButton*>())
            EXPECT_LE(b->sizeHint().width(), b->width()) << b->caption().toStdString();
    }
}

TEST(FormsPrintPicture, APrintableWindowAsTheUserSeesIt) {
    TF_Print_Form5 window;
    window.show();
    const QImage picture = window.grab().toImage();
    // The grabbed image is in device pixels: at a ratio of 2 it measures 962 by 398. The pixel
    // positions below are device pixels too, so there (470, 2) is the window's point (235, 1).
    EXPECT_EQ(picture.size(), QSize(481, 199) * picture.devicePixelRatio());
    // the strip is white across the top, the window face below it is not
    EXPECT_EQ(picture.pixelColor(470, 2), QColor(Qt::white));
    EXPECT_NE(picture.pixelColor(240, 150), QColor(Qt::white));
    const QString dir = testsupport::artefactDir(QStringLiteral("forms"));
    EXPECT_TRUE(picture.save(dir + "/print_form.png"));
}

}  // namespace
