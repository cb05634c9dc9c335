// Load, LibExit and the routing of errors before and after DBSync.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <new>

#include "data/DataModule_Library.h"
#include "errors/U_Erro.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "plugin_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "scoped_env.h"
#include "text/format.h"
#include "ui/application.h"
#include "ui/component_pack.h"
#include "ui/event_binding.h"

namespace {

// The library is already loaded when a body starts; `DBSync` has not run yet, which the first test
// relies on when it expects no main window.
class HostLifecycle : public plugin_test::LoadedLibrary {};

TEST_F(HostLifecycle, LoadCreatesTheLibraryWideInstancesWithoutDatabaseWork) {
    EXPECT_FALSE(F_PesquisaGlobal.isNull());
    EXPECT_FALSE(F_PesquisaGlobal2.isNull());
    EXPECT_FALSE(F_PesquisaGlobal5.isNull());
    EXPECT_FALSE(F_Erro.isNull());
    ASSERT_FALSE(DataModule_Library.isNull());
    EXPECT_FALSE(DataModule_Library->Database1.connected());
    {  // the library's short date, whatever the process locale's is
        // In the United States locale the short date puts the month first, so a format taken from
        // the process default could not equal dd/mm/yyyy. The default comes back when the block
        // ends.
        const testsupport::ScopedDefaultLocale process(
            QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(text::shortDateFormat(), "dd/mm/yyyy");
    }
    EXPECT_TRUE(ui::ComponentPack::instance().cleanupPending());
    EXPECT_FALSE(ui::Application::instance()->hasMainWindow());  // created by DBSync
    EXPECT_FALSE(ui::Application::instance()->hasCustomExceptionHandler());
}

TEST_F(HostLifecycle, LibExitFreesEverythingAndASecondCallDoesNothing) {
    // A second QPointer to the same object: `F_Erro` could be null merely because it was reset,
    // but this one turns null only when the dialog itself is destroyed.
    QPointer<TF_Erro> error = F_Erro.data();
    LibExit();
    EXPECT_TRUE(F_PesquisaGlobal.isNull() && F_PesquisaGlobal2.isNull() &&
                F_PesquisaGlobal5.isNull() && F_Erro.isNull() && DataModule_Library.isNull());
    EXPECT_TRUE(error.isNull());
    EXPECT_FALSE(ui::ComponentPack::instance().cleanupPending());
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
    LibExit();
    // The entries must refuse with an exception once the instances are gone, because the globals
    // they work through are null by now.
    EXPECT_THROW(DBSync(0, server.hostHandle(), 0), std::runtime_error);
    EXPECT_THROW(Ex_F_Rel_Frete_Compra(0, 0), std::runtime_error);
}

TEST_F(HostLifecycle, ErrorsGoToTheMessageBoxBeforeDBSyncAndToTheErrorDialogAfter) {
    QPushButton button;
    // The handler throws inside a signal delivery, yet `click()` below returns normally. The
    // binding made by `ui::connect` has to catch the exception and route it, as nothing may be
    // thrown through Qt's own signal code.
    ui::connect(&button, &QPushButton::clicked, &button,
                [] { throw std::runtime_error("ORA-00942: table or view does not exist"); });
    // No custom exception handler is installed yet, so the text reaches the message box just as it
    // was thrown.
    button.click();
    ASSERT_EQ(script.messageTexts(), QStringList{"ORA-00942: table or view does not exist"});
    EXPECT_TRUE(script.modalShowings.empty());

    DBSync(0, server.hostHandle(), 0);
    QString memo;
    // Runs while the dialog is being shown modally, so the memo is read at that moment; the
    // returned Ok ends the showing as a user's click would.
    script.onModal = [&](ui::Form& form) {
        memo = static_cast<TF_Erro&>(form).Memo1->toPlainText();
        return int(ui::ModalResult::Ok);
    };
    button.click();
    ASSERT_EQ(script.modalShowings.size(), 1u);
    EXPECT_EQ(script.modalShowings[0].className, "TF_Erro");
    // The catalogue's text, the server's message kept as the technical information.
    EXPECT_EQ(memo, QStringLiteral("Tabela ou visão inexistente no servidor."));
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00942: table or view does not exist");
    EXPECT_EQ(script.messages.size(), 1u);  // nothing more in message boxes
}

// Does without the fixture because the test itself decides when the library is loaded and
// unloaded, and here `LibExit` must not come in between.
TEST(HostLibraryUnload, WithoutLibExitReleasesEverythingAnyway) {
    plugin_test::Server server;
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    host::libraryLoad();
    DBSync(0, server.hostHandle(), 0);
    Ex_F_Rel_Frete_Compra(0, 0);
    // A modeless report window belongs to the application object, so it must go when the unload
    // destroys that object. The QPointer shows whether it did.
    QPointer<QWidget> window = F_Rel_Frete_Compra.data();
    host::libraryUnload();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(DataModule_Library.isNull());
    EXPECT_EQ(ui::Application::instance(), nullptr);
    EXPECT_FALSE(ui::ComponentPack::instance().cleanupPending());
}

// A start-up that fails half-way (as a localisation file once did with bad_alloc): every entry
// raises the failure instead of reaching for an instance that was never created, nothing waits
// for LibExit, and a later load starts afresh.
TEST(HostLibraryStartup, FailedStartMakesEveryEntryRaiseIt) {
    plugin_test::Server server;
    ui::ScriptedInteraction script;
    ui::ScopedInteraction scope(script);
    // The function given here takes the place of the normal start. It gets as far as the component
    // pack and the error dialog before it throws, so there is something to roll back: both have to
    // be undone before the exception leaves `libraryLoad`.
    EXPECT_THROW(host::libraryLoad([] {
                     ui::ComponentPack::instance().startLibrary();
                     F_Erro = ui::Application::instance()->create<TF_Erro>();
                     throw std::bad_alloc();
                 }),
                 std::bad_alloc);
    EXPECT_TRUE(F_Erro.isNull());
    EXPECT_FALSE(ui::ComponentPack::instance().cleanupPending());

    const std::function<void()> entries[] = {
        [&] { DBSync(0, server.hostHandle(), 0); },
        [] { Ex_F_Rel_Frete_Compra(0, 0); },
        [] { Ex_F_Rel_Frete_Compra(0, 1); },
    };
    for (const auto& entry : entries) {
        // The failure is remembered, not used up by the first entry that reports it: all three
        // calls must raise it. It comes as a runtime_error carrying the original what() text,
        // since bad_alloc is no runtime_error and would pass this catch.
        try {
            entry();
            ADD_FAILURE() << "the entry must raise the failed start";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "A inicialização da biblioteca frete_compra falhou: std::bad_alloc");
        }
    }
    EXPECT_TRUE(script.messages.empty() && script.modalShowings.empty());
    // Both calls must cope with a library that never finished starting; the unload also removes
    // the application object that the failed start had created.
    LibExit();
    host::libraryUnload();
    EXPECT_EQ(ui::Application::instance(), nullptr);

    host::libraryLoad();
    // The language row proves that the new load works right through: a remembered failure would
    // make `DBSync` throw, and without the row the language would be 1.
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    DBSync(0, server.hostHandle(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
    LibExit();
    host::libraryUnload();
}

}  // namespace
