/*
 * Points the library's database at the host's connection, reads the session parameters while
 * attached, then applies them and the language they name.
 */
#include "host/session_handover.h"

#include "data/DataModule_Library.h"
#include "data/query_helpers.h"
#include "errors/U_Erro.h"
#include "ui/application.h"

namespace host {

void synchronizeSession(db::Handle hostDatabaseHandle) {
    auto& app = *ui::Application::instance();
    app.mainWindow();
    // F_Erro is tested when an error arrives, not here, so it may be created later.
    app.setExceptionHandler([](QObject* sender, const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            ui::Application::showDefault(error);
    });

    db::Database& database = DataModule_Library->Database1;
    database.closeDataSets();
    database.close();
    database.attach(hostDatabaseHandle);
    // Read between two attaches, because the parameters are set while the database is detached.
    const QString params = LeParametrosSessao();
    database.detach();
    database.setParams(db::ParamList::fromText(params));
    database.attach(hostDatabaseHandle);

    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(languageOf(database.params()));
}

int languageOf(const db::ParamList& params) {
    bool ok = false;
    // No range check: "0" gives 0.
    const int language = params.value(QStringLiteral("LANGUAGE")).toInt(&ok);
    return ok ? language : 1;
}

}  // namespace host
