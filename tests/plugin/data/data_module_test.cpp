// The data module: default parameters, the after-connect sequence of a self-opened connection,
// SetEmpresa, and the localisation file read at creation.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/DataModule_Library.h"
#include "data/query_helpers.h"
#include "plugin_fixture.h"
#include "scoped_env.h"
#include "server/admin.h"
#include "server/server_files.h"

namespace {

using plugin_test::LoadedLibrary;

// Each test gets a newly provisioned server and a freshly loaded library from the base fixture.
// The helpers work on the module's own database, not on the host's connection.
class DataModule : public LoadedLibrary {
protected:
    db::Database& database() { return DataModule_Library->Database1; }

    // The default list with "DEFAULT COMPANY" replaced (or dropped when `company` is null).
    void useDefaultCompany(const QVariant& company) {
        QStringList lines = database().params().lines();
        lines.removeIf([](const QString& line) { return line.startsWith("DEFAULT COMPANY="); });
        if (!company.isNull()) lines << "DEFAULT COMPANY=" + company.toString();
        // Closed before the parameters change, so the next query has to open a new connection and
        // run the after-connect sequence with the new list.
        database().close();
        database().setParams(db::ParamList(lines));
    }
};

TEST_F(DataModule, DefaultParametersComeFromTheDeploymentSettings) {
    const db::ParamList& params = database().params();
    EXPECT_EQ(params.lines().size(), 21);
    EXPECT_EQ(params.lines().first(), "SERVER NAME=" + server.directory());
    EXPECT_EQ(params.value("user name"), plugin_test::kUser);
    EXPECT_EQ(params.value("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(params.lines().last(), "DEFAULT COMPANY=1");
    // Creating the module and reading its parameters must not open the connection.
    EXPECT_FALSE(database().connected());
    EXPECT_EQ(database().alias(), "Data_Base");
    // The lookup by alias ignores case: "data_base" finds "Data_Base".
    EXPECT_EQ(db::Database::find("data_base"), &database());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_F(DataModule, SelfOpenedConnectionTellsTheServerTheDefaultCompany) {
    // The company as written in the parameter and the one the session should report. Whatever
    // doesn't read as a whole number falls back to 1. A null variant removes the entry, while an
    // empty string leaves it present without a value.
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), 1},                           // missing
        {QVariant("7"), 7}, {QVariant("abc"), 1},  // not a number
        {QVariant(""), 1},  {QVariant("7.5"), 1},  // '.' is no decimal separator in pt_BR
    };
    for (const auto& [company, expected] : cases) {
        useDefaultCompany(company);
        // This query opens the connection itself, which is why the two checks after it find the
        // database connected but not attached to a foreign handle.
        EXPECT_EQ(EmpresaAtual().toInt(), expected) << company.toString().toStdString();
        EXPECT_TRUE(database().connected());
        EXPECT_FALSE(database().attached());
    }
}

TEST_F(DataModule, RefusedRoleStopsTheSequenceWithoutRevealingThePassword) {
    const QByteArray wrong = "WRONGROLEPASSWORD123";
    // Replaces the fixture's role password until the end of the test. It must be in place before
    // the first query, because the connection is opened there.
    const testsupport::ScopedEnv wrongRole("VORKA_ROLE_PASSWORD", wrong);
    try {
        EmpresaAtual();
        ADD_FAILURE() << "the refused role must reach the caller";
    } catch (const db::Error& error) {
        EXPECT_FALSE(QString(error.what()).contains(wrong)) << error.what();
    }
    // The connection stays open; the skipped statements are not retried.
    EXPECT_TRUE(database().connected());
    // The role is enabled before the company is set, so the refusal left the company unset and it
    // reads as 0. This second call doesn't throw, as the connection is already open.
    EXPECT_EQ(EmpresaAtual().toInt(), 0);
}

// The after-connect sequence binds the role password: any character works, and a suffix
// written into the setting is part of the password, never SQL.
TEST_F(DataModule, RolePasswordSettingIsBoundNeverPasted) {
    // The password the server stores, the setting the library sends, and whether the two should
    // match. Pasted into the statement, "R0LE -- x" would end in an SQL comment and pass as R0LE;
    // bound as a parameter it is a different password and is refused.
    const struct {
        QString rolePassword;
        QString setting;
        bool enabled;
    } cases[] = {
        {"com espaços, 'aspas' e \"aspas\"", "com espaços, 'aspas' e \"aspas\"", true},
        {"a;b\nc", "a;b\nc", true},
        {"R0LE", "R0LE -- x", false},
        {"R0LE", "R0LE", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        {
            // The inner block closes the server's files before the library connects.
            server::ServerFiles files(server.directory());
            server::setRolePassword(files.handle(), "VORKA_USER", c.rolePassword,
                                    server::HashCost::lowest());
        }
        const testsupport::ScopedEnv roleSetting("VORKA_ROLE_PASSWORD", c.setting.toUtf8());
        database().close();
        useDefaultCompany(QVariant("5"));
        QString refusal;
        try {
            EXPECT_EQ(EmpresaAtual().toInt(), 5);
        } catch (const db::Error& error) {
            refusal = error.message();
        }
        EXPECT_EQ(refusal.isEmpty(), c.enabled) << refusal.toStdString();
        if (!c.enabled) {
            // ORA-01979 is Oracle's error for a missing or invalid role password.
            EXPECT_TRUE(refusal.startsWith("ORA-01979")) << refusal.toStdString();
        }
    }
}

TEST_F(DataModule, SetEmpresaSetsTheSessionsCompany) {
    // The company belongs to the session, so the query below must run on the same connection to
    // see it.
    DataModule_Library->SetEmpresa(4);
    EXPECT_EQ(EmpresaAtual().toInt(), 4);
}

class DataLocalizationFile : public DataModule {
protected:
    QTemporaryDir folder;

    void writeFile(const QByteArray& content) {
        // The file object closes at the end of the helper, which flushes the content before a test
        // loads it. A failed assertion leaves only this helper, not the calling test.
        QFile file(folder.filePath(TDataModule_Library::localizationFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    i18n::Localizer& localizer() { return DataModule_Library->cxLocalizer; }
};

TEST_F(DataLocalizationFile, TakesTheSecondTranslationLoweredToTheLastPresent) {
    // File content, expected index and expected text. The index is 1 or the last one present,
    // whichever is lower: three translations give 1, one gives 0, and none gives -1, which shows
    // the built-in text.
    const std::tuple<QByteArray, int, QString> cases[] = {
        {"[English]\nButtonCancel=Cancel\n[Português]\nButtonCancel=Cancelar\n[Español]\n", 1,
         "Cancelar"},
        {"[Português]\nButtonCancel=Cancelar\n", 0, "Cancelar"},
        {"; no translation at all\n", -1, "Cancel"},
    };
    for (const auto& [content, index, cancel] : cases) {
        writeFile(content);
        DataModule_Library->loadLocalization(folder.path());
        EXPECT_TRUE(localizer().active());
        EXPECT_EQ(localizer().languageIndex(), index);
        EXPECT_EQ(localizer().text("ButtonCancel"), cancel);
    }
}

TEST_F(DataLocalizationFile, MissingOrCorruptFileKeepsTheBuiltInTexts) {
    DataModule_Library->loadLocalization(folder.path());
    EXPECT_FALSE(localizer().active());
    // A text ahead of the first section heading makes the whole file invalid, so its "Cancelar"
    // must not be taken over.
    writeFile("ButtonCancel=Cancelar\n[Português]\n");
    DataModule_Library->loadLocalization(folder.path());
    EXPECT_FALSE(localizer().active());
    EXPECT_EQ(localizer().text("ButtonCancel"), "Cancel");
}

// The file shipped beside erp-host: Portuguese current, and each translation gives every text
// of the pack a text of its own language.
TEST_F(DataLocalizationFile, TheShippedFileMakesEveryPackTextPortuguese) {
    DataModule_Library->loadLocalization(plugin_test::buildDir() + "/bin");
    ASSERT_TRUE(localizer().active());
    EXPECT_EQ(localizer().translationNames(), (QStringList{"English", "Português", "Español"}));
    EXPECT_EQ(localizer().text("DateInvalid"), "Data inválida");
    EXPECT_EQ(localizer().text("GridNoData"), "<Nenhum dado para exibir>");
    const auto& builtIn = i18n::Localizer::builtInTexts();
    // Index 0 is English, the language of the built-in texts, so a comparison would find no
    // difference there.
    for (int index : {1, 2}) {
        localizer().setLanguageIndex(index);
        for (auto it = builtIn.begin(); it != builtIn.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString() + " in " +
                         localizer().translationNames()[index].toStdString());
            const QString text = localizer().text(it.key());
            // "OK" is the same word in Portuguese; every other text is translated.
            if (!(index == 1 && it.key() == "ButtonOk")) {
                EXPECT_NE(text, it.value());
            }
        }
    }
}

}  // namespace
