// DBSync: the hand-over rows, the parameter list, the language, and its failure cases.
#include <gtest/gtest.h>

#include <QLabel>

#include "data/DataModule_Library.h"
#include "host/Exports.h"
#include "i18n/translator.h"
#include "plugin_fixture.h"
#include "ui/application.h"

namespace {

class HostSessionHandover : public plugin_test::LoadedLibrary {
protected:
    db::Database& database() { return DataModule_Library->Database1; }
    int language() { return DataModule_Library->siLangDispatcher_Main->activeLanguage(); }
    void sync() { DBSync(0, server.hostHandle(), 0); }
    int rowsNamed(const QString& name) {
        return server
            .hostValue("select count(*) from vorka.vorka_session where name = '" + name + "'")
            .toInt();
    }
};

TEST_F(HostSessionHandover, TakesTheRowsAsTheParameterListAndDeletesThem) {
    QLabel caption("Visualizar");
    i18n::Translator translator(DataModule_Library->siLangDispatcher_Main, nullptr);
    translator.add(&caption, "text", {"Visualizar", "Vista previa", "Preview"});
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    server.addHandOverRow("*BDE*USER NAME", "OPERADOR", 2);
    sync();
    EXPECT_EQ(database().params().lines(), QStringList({"LANGUAGE=2", "USER NAME=OPERADOR"}));
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(caption.text(), "Vista previa");
    EXPECT_EQ(server.handOverRowCount(), 0);
    EXPECT_TRUE(database().attached());
    EXPECT_EQ(database().handle(), server.hostHandle());
    EXPECT_TRUE(ui::Application::instance()->hasMainWindow());
    EXPECT_TRUE(ui::Application::instance()->hasCustomExceptionHandler());
}

TEST_F(HostSessionHandover, RowsAreReadInValueOrderWithEveryMarkerRemoved) {
    server.addHandOverRow("*BDE*LANGUAGE", "3", 5);
    server.addHandOverRow("*BDE*language", "2", 3);  // found by a lookup of "LANGUAGE"
    server.addHandOverRow("*BDE*SERVER*BDE* NAME", "/srv", 4);
    server.addHandOverRow("*BDE*PASSWORD", QVariant(), 6);
    sync();
    EXPECT_EQ(database().params().lines(),
              QStringList({"language=2", "SERVER NAME=/srv", "LANGUAGE=3", "PASSWORD="}));
    EXPECT_EQ(language(), 2);
}

TEST_F(HostSessionHandover, RowsWithoutTheExactPrefixAreNeitherReadNorDeleted) {
    for (const char* name : {"X*BDE*LANGUAGE", "BDELANGUAGE", "*bde*LANGUAGE", "OTHER"})
        server.addHandOverRow(name, "2", 1);
    server.addHandOverRow("*BDE*DEFAULT COMPANY", "4", 2);
    sync();
    EXPECT_EQ(database().params().lines(), QStringList({"DEFAULT COMPANY=4"}));
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(server.handOverRowCount(), 4);
    EXPECT_EQ(rowsNamed("*BDE*DEFAULT COMPANY"), 0);
}

TEST_F(HostSessionHandover, NoRowsGiveAnEmptyListAndLanguageOne) {
    server.addHandOverRow("*BDE*LANGUAGE", "3", 1);
    sync();
    ASSERT_EQ(language(), 3);
    sync();  // the host wrote nothing new
    EXPECT_TRUE(database().params().lines().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(HostSessionHandover, LanguageValuesThatAreNoValidNumber) {
    const std::pair<QVariant, int> cases[] = {
        {"2x", 1}, {"", 1}, {"2.0", 1}, {QVariant(), 1}, {"9", 9}, {"0", 0}, {"3", 3},
    };
    for (const auto& [value, expected] : cases) {
        server.addHandOverRow("*BDE*LANGUAGE", value, 1);
        sync();
        EXPECT_EQ(language(), expected) << value.toString().toStdString();
    }
}

TEST_F(HostSessionHandover, NothingIsSentOnTheHostsConnection) {
    server.addHandOverRow("*BDE*DEFAULT COMPANY", "7", 1);
    sync();
    // The host set company 3; attaching runs no after-connect statement.
    EXPECT_EQ(server.hostValue("select VORKA.PKG_VORKA.GET_EMPRESA from dual").toInt(), 3);
}

TEST_F(HostSessionHandover, HandleOfAnotherSessionIsRefused) {
    db::Session other("Other");
    const db::Handle foreign = other.open(plugin_test::loginParams(server.directory()));
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    try {
        DBSync(0, foreign, 0);
        ADD_FAILURE() << "DBSync must fail";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.message(), "Database handle owned by a different session");
    }
    EXPECT_TRUE(ui::Application::instance()->hasCustomExceptionHandler());
    EXPECT_FALSE(database().connected());
    EXPECT_EQ(server.handOverRowCount(), 1);
    EXPECT_EQ(language(), 1);
    other.close(foreign);
}

TEST_F(HostSessionHandover, FailingDeleteKeepsRowsParametersAndLanguage) {
    server.addHandOverRow("*BDE*LANGUAGE", "3", 1);
    sync();
    const QStringList before = database().params().lines();
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    server.raw(
        "CREATE TRIGGER VORKA.NO_DELETE BEFORE DELETE ON VORKA_SESSION "
        "BEGIN SELECT RAISE(ABORT, 'ORA-20001: exclusão recusada'); END");
    EXPECT_THROW(sync(), std::exception);
    EXPECT_EQ(database().params().lines(), before);
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(server.handOverRowCount(), 1);
    EXPECT_TRUE(database().attached());
}

TEST_F(HostSessionHandover, FailingReadKeepsRowsParametersAndLanguage) {
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    server.raw("ALTER TABLE VORKA.VORKA_SESSION RENAME TO VORKA_SESSION_OLD");
    const QStringList before = database().params().lines();
    EXPECT_THROW(sync(), std::exception);
    EXPECT_EQ(database().params().lines(), before);
    EXPECT_EQ(language(), 1);
    EXPECT_TRUE(database().attached());
    server.raw("ALTER TABLE VORKA.VORKA_SESSION_OLD RENAME TO VORKA_SESSION");
    EXPECT_EQ(server.handOverRowCount(), 1);
}

}  // namespace
