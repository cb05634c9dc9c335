// DBSync: the hand-over rows, the parameter list, the language, and its failure cases; the rows
// are private to the host's connection and never reach a server file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDirIterator>
#include <QFile>
#include <QLabel>

#include "data/DataModule_Library.h"
#include "db/driver.h"
#include "host/exports.h"
#include "host_connection.h"
#include "i18n/translator.h"
#include "plugin_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/application.h"

namespace {

// The fixture loads the library but does not call `DBSync`, so a test writes its rows first and
// then calls `sync()`, as often as it needs.
class HostSessionHandover : public plugin_test::LoadedLibrary {
protected:
    db::Database& database() { return DataModule_Library->Database1; }
    int language() { return DataModule_Library->siLangDispatcher_Main->activeLanguage(); }
    void sync() { DBSync(0, server.hostHandle(), 0); }
    // A statement straight on the host's SQLite connection (test set-up outside the dialect).
    // The connection's authorizer would refuse it, so this test's host connection goes on
    // without one until the fixture closes it.
    void hostRaw(const char* sql) {
        auto* raw = static_cast<sqlite3*>(
            db::Session::defaultSession().connection(server.hostHandle()).nativeHandle());
        sqlite3_set_authorizer(raw, nullptr, nullptr);
        // A fatal assertion only leaves the function it stands in, and that function must return
        // void.
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw);
    }
    int rowsNamed(const QString& name) {
        return server
            .hostValue("select count(*) from vorka.vorka_session where name = '" + name + "'")
            .toInt();
    }
};

TEST_F(HostSessionHandover, TakesTheRowsAsTheParameterListAndDeletesThem) {
    QLabel caption("Visualizar");
    i18n::Translator translator(DataModule_Library->siLangDispatcher_Main, nullptr);
    // One text for each language, counted from 1. The row below asks for language 2, so `DBSync`
    // has to switch the label to the second text, "Vista previa".
    translator.add(&caption, "text", {"Visualizar", "Vista previa", "Preview"});
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    server.addHandOverRow("*BDE*USER NAME", "OPERADOR", 2);
    sync();
    // Each row becomes NAME=value with the marker taken off: "*BDE*LANGUAGE" with "2" gives
    // "LANGUAGE=2".
    EXPECT_EQ(database().params().lines(), QStringList({"LANGUAGE=2", "USER NAME=OPERADOR"}));
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(caption.text(), "Vista previa");
    EXPECT_EQ(server.handOverRowCount(), 0);
    EXPECT_TRUE(database().attached());
    // The library works on the host's own connection and does not open a second one, so the
    // handles must be identical.
    EXPECT_EQ(database().handle(), server.hostHandle());
    EXPECT_TRUE(ui::Application::instance()->hasMainWindow());
    EXPECT_TRUE(ui::Application::instance()->hasCustomExceptionHandler());
}

TEST_F(HostSessionHandover, RowsAreReadInValueOrderWithEveryMarkerRemoved) {
    // The third argument sets the reading order. The rows are written as 5, 3, 4, 6 and must come
    // back as 3, 4, 5, 6.
    server.addHandOverRow("*BDE*LANGUAGE", "3", 5);
    server.addHandOverRow("*BDE*language", "2", 3);  // found by a lookup of "LANGUAGE"
    // The marker is removed wherever it stands, not just at the start: "*BDE*SERVER*BDE* NAME"
    // becomes "SERVER NAME".
    server.addHandOverRow("*BDE*SERVER*BDE* NAME", "/srv", 4);
    // A null value keeps its row and gives a line with nothing after the equals sign.
    server.addHandOverRow("*BDE*PASSWORD", QVariant(), 6);
    sync();
    EXPECT_EQ(database().params().lines(),
              QStringList({"language=2", "SERVER NAME=/srv", "LANGUAGE=3", "PASSWORD="}));
    // Names are looked up without regard to case and the first match wins: "language=2" comes
    // before "LANGUAGE=3", so the language is 2.
    EXPECT_EQ(language(), 2);
}

TEST_F(HostSessionHandover, RowsWithoutTheExactPrefixAreNeitherReadNorDeleted) {
    // Each name misses the prefix differently: something before it, no asterisks, lower case, no
    // marker at all. Three of them ask for language 2, so reading any of those would show in the
    // language check below.
    for (const char* name : {"X*BDE*LANGUAGE", "BDELANGUAGE", "*bde*LANGUAGE", "OTHER"})
        server.addHandOverRow(name, "2", 1);
    server.addHandOverRow("*BDE*DEFAULT COMPANY", "4", 2);
    sync();
    EXPECT_EQ(database().params().lines(), QStringList({"DEFAULT COMPANY=4"}));
    EXPECT_EQ(language(), 1);
    // Five rows were written and only the one with the exact prefix was deleted, so the delete
    // must use the same condition as the read.
    EXPECT_EQ(server.handOverRowCount(), 4);
    EXPECT_EQ(rowsNamed("*BDE*DEFAULT COMPANY"), 0);
}

TEST_F(HostSessionHandover, NoRowsGiveAnEmptyListAndLanguageOne) {
    server.addHandOverRow("*BDE*LANGUAGE", "3", 1);
    sync();
    ASSERT_EQ(language(), 3);
    // The first call deleted its row, so this one finds none. The old list must be replaced by an
    // empty one, not kept or merged, and the language falls back from 3 to 1.
    sync();  // the host wrote nothing new
    EXPECT_TRUE(database().params().lines().isEmpty());
    EXPECT_EQ(language(), 1);
}

TEST_F(HostSessionHandover, LanguageValuesThatAreNoValidNumber) {
    // The whole text must be an integer: "2x", "2.0", the empty text and null all give 1. A valid
    // number is taken without a range check, so 9 and 0 pass through unchanged.
    const std::pair<QVariant, int> cases[] = {
        {"2x", 1}, {"", 1}, {"2.0", 1}, {QVariant(), 1}, {"9", 9}, {"0", 0}, {"3", 3},
    };
    for (const auto& [value, expected] : cases) {
        server.addHandOverRow("*BDE*LANGUAGE", value, 1);
        // Deletes the row it has read, so the next case starts without leftovers. It also attaches
        // to the same handle again each time.
        sync();
        EXPECT_EQ(language(), expected) << value.toString().toStdString();
    }
}

TEST_F(HostSessionHandover, NothingIsSentOnTheHostsConnection) {
    // Company 7 differs from the 3 already set on the connection. If `DBSync` applied the
    // parameter there, the query below would return 7.
    server.addHandOverRow("*BDE*DEFAULT COMPANY", "7", 1);
    sync();
    // The host set company 3; attaching runs no after-connect statement.
    EXPECT_EQ(server.hostValue("select VORKA.PKG_VORKA.GET_EMPRESA from dual").toInt(), 3);
}

TEST_F(HostSessionHandover, HandleOfAnotherSessionIsRefused) {
    db::Session other("Other");
    // Opened with the same login parameters and server directory, so the owning session is what
    // sets this handle apart from an accepted one.
    const db::Handle foreign = other.open(plugin_test::loginParams(server.directory()));
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    try {
        DBSync(0, foreign, 0);
        ADD_FAILURE() << "DBSync must fail";
    } catch (const db::Error& error) {
        EXPECT_EQ(error.message(), "Database handle owned by a different session");
    }
    // The exception handler is installed before the handle is checked, so it stays in place after
    // the refusal. Attaching and the row work come after the check, hence the untouched row and
    // language below.
    EXPECT_TRUE(ui::Application::instance()->hasCustomExceptionHandler());
    EXPECT_FALSE(database().connected());
    EXPECT_EQ(server.handOverRowCount(), 1);
    EXPECT_EQ(language(), 1);
    other.close(foreign);
}

TEST_F(HostSessionHandover, FailingDeleteKeepsRowsParametersAndLanguage) {
    // A first successful call sets language 3, which is neither the default 1 nor the 2 of the
    // next row. A reset and an early update would therefore both be noticed.
    server.addHandOverRow("*BDE*LANGUAGE", "3", 1);
    sync();
    const QStringList before = database().params().lines();
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    // With this trigger the rows can be read but not deleted. Parameters and language must
    // therefore be replaced only after the delete has succeeded; otherwise the list would already
    // hold LANGUAGE=2 when the exception arrives.
    hostRaw(
        "CREATE TEMP TRIGGER NO_DELETE BEFORE DELETE ON \"VORKA.VORKA_SESSION\" "
        "BEGIN SELECT RAISE(ABORT, 'ORA-20001: exclusão recusada'); END");
    EXPECT_THROW(sync(), std::exception);
    EXPECT_EQ(database().params().lines(), before);
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(server.handOverRowCount(), 1);
    // Attaching comes before the row work and is not undone when that work fails.
    EXPECT_TRUE(database().attached());
}

TEST_F(HostSessionHandover, FailingReadKeepsRowsParametersAndLanguage) {
    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    // Takes the table away under its expected name, so that the read itself fails before anything
    // can be deleted.
    hostRaw("ALTER TABLE temp.\"VORKA.VORKA_SESSION\" RENAME TO VORKA_SESSION_OLD");
    const QStringList before = database().params().lines();
    EXPECT_THROW(sync(), std::exception);
    EXPECT_EQ(database().params().lines(), before);
    EXPECT_EQ(language(), 1);
    EXPECT_TRUE(database().attached());
    // The name has to be back before the rows can be counted.
    hostRaw("ALTER TABLE temp.VORKA_SESSION_OLD RENAME TO \"VORKA.VORKA_SESSION\"");
    EXPECT_EQ(server.handOverRowCount(), 1);
}

// Every file of the server directory, journals included, read as it is on disk now.
QByteArray serverFiles(const QString& directory) {
    QByteArray all;
    // QDir::Files alone leaves out hidden entries, so the extra filters are needed to reach every
    // file.
    QDirIterator it(directory, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) all += file.readAll();
    }
    return all;
}

// The hand-over rows hold the login's password in plain text; no server file ever does:
// neither while the rows wait for DBSync, nor after a failing DBSync, nor while a report
// window works on the connection.
TEST_F(HostSessionHandover, NoServerFileOrJournalEverHoldsTheHandedOverPassword) {
    const QByteArray password = plugin_test::kPassword.toUtf8();
    auto expectNowhere = [&](const char* when) {
        const QByteArray files = serverFiles(server.directory());
        // An empty result would make the two checks below pass without having looked at anything.
        EXPECT_FALSE(files.isEmpty());
        EXPECT_FALSE(files.contains(password)) << when;
        EXPECT_FALSE(files.contains(plugin_test::kRolePassword.toUtf8())) << when;
    };
    server.addHandOverRow("*BDE*USER NAME", plugin_test::kUser, 1);
    server.addHandOverRow("*BDE*PASSWORD", plugin_test::kPassword, 2);
    server.addHandOverRow("*BDE*LANGUAGE", "2", 3);
    // Proves that the password really is in the row and readable through the connection; otherwise
    // its absence from the files would mean nothing.
    ASSERT_EQ(server
                  .hostValue("select c_value from vorka.vorka_session where name = "
                             "'*BDE*PASSWORD'")
                  .toString(),
              plugin_test::kPassword);
    expectNowhere("rows written");

    db::Session other("Other");
    const db::Handle foreign = other.open(plugin_test::loginParams(server.directory()));
    EXPECT_THROW(DBSync(0, foreign, 0), db::Error);
    other.close(foreign);
    expectNowhere("failed DBSync");

    sync();
    EXPECT_EQ(database().params().value("PASSWORD"), plugin_test::kPassword);
    // Opened modeless, so the call returns and the window is still working on the connection when
    // the files are read.
    Ex_F_Rel_Frete_Compra(0, 0);
    ASSERT_TRUE(F_Rel_Frete_Compra);
    EXPECT_TRUE(F_Rel_Frete_Compra->isVisible());
    expectNowhere("report window open");
}

// Two hosts on one server: each DBSync reads the rows of its own connection only, and rows of
// a connection that ended are gone with it.
TEST_F(HostSessionHandover, AnotherConnectionsRowsAreNeverRead) {
    // Opened in the default session, because `DBSync` below must accept this handle; one from
    // another session would be refused.
    const db::Handle second =
        db::Session::defaultSession().open(plugin_test::loginParams(server.directory()));
    // Queries find their connection by database name, so the second connection needs a name of its
    // own.
    db::Database secondHost(QStringLiteral("Second_Host"));
    secondHost.attach(second);
    auto secondExec = [&](const QString& sql) {
        db::Query query;
        query.setDatabaseName(QStringLiteral("Second_Host"));
        query.setSql({sql});
        query.execSQL();
    };
    secondExec(
        "insert into vorka.vorka_session (name, c_value, n_value) "
        "values ('*BDE*LANGUAGE', '3', 0)");
    secondExec(
        "insert into vorka.vorka_session (name, c_value, n_value) "
        "values ('*BDE*USER NAME', 'OUTRO', 1)");
    // Both connections now hold a LANGUAGE row. The other one has the lower order number, so if
    // its rows were visible it would come first and give language 3.
    server.addHandOverRow("*BDE*LANGUAGE", "2", 5);
    sync();
    EXPECT_EQ(database().params().lines(), QStringList({"LANGUAGE=2"}));
    EXPECT_EQ(language(), 2);

    // Moves the library's database over to the second connection, whose rows survived the first
    // call untouched.
    DBSync(0, second, 0);
    EXPECT_EQ(database().params().lines(), QStringList({"LANGUAGE=3", "USER NAME=OUTRO"}));
    EXPECT_EQ(language(), 3);

    // Rows left by a connection that ended (a host that failed or crashed) reach no one.
    secondExec(
        "insert into vorka.vorka_session (name, c_value, n_value) "
        "values ('*BDE*LANGUAGE', '3', 0)");
    // The library's database is still attached to the second connection, so it and the second host
    // let go before the handle is closed. The next `sync()` goes back to the first connection,
    // whose own row was deleted earlier.
    database().close();
    secondHost.close();
    db::Session::defaultSession().close(second);
    sync();
    EXPECT_TRUE(database().params().lines().isEmpty());
    EXPECT_EQ(language(), 1);
}

// The ERP host removes its rows after DBSync on every path, also when DBSync fails.
TEST_F(HostSessionHandover, HostRemovesItsRowsWhetherDBSyncSucceedsOrFails) {
    HostConnection host(server.directory(), 4);
    // Must count through the host's own database name, as the rows are visible on that connection
    // only.
    auto rowsOfHost = [] {
        db::Query query;
        query.setDatabaseName(QStringLiteral("ERP_Host"));
        query.setSql({QStringLiteral("select count(*) from vorka.vorka_session")});
        query.open();
        return query.field(0).asInteger();
    };
    // Starts at a value no count can have, so a callback that never ran cannot pass for one that
    // saw rows.
    int seen = -1;
    EXPECT_THROW(host.handOver(2, 4,
                               [&] {
                                   seen = int(rowsOfHost());
                                   throw db::Error(QStringLiteral("ORA-00054: resource busy"));
                               }),
                 db::Error);
    // The rows were there during the callback, so the zero that follows shows a removal, not a
    // hand-over that never wrote anything.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(rowsOfHost(), 0);

    host.handOver(2, 4, [&] { DBSync(0, host.handle(), 0); });
    EXPECT_EQ(database().params().value("DEFAULT COMPANY"), "4");
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(rowsOfHost(), 0);
    // The library's database gives up the host's handle while `host` still exists.
    database().close();
}

}  // namespace
