// The shared data module: the one database component behind alias "Data_Base", the
// translation dispatcher and the grid pack's string localiser.
#pragma once

#include <QObject>
#include <QPointer>

#include "db/db.h"
#include "i18n/lang_dispatcher.h"
#include "i18n/localizer.h"

class TDataModule_Library : public QObject {
    Q_OBJECT

public:
    // Creates the members in their order, then runs DataModuleCreate.
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    i18n::LangDispatcher* siLangDispatcher_Main;
    db::Database Database1;
    i18n::Localizer cxLocalizer;

    // Sets the server session's current company.
    void SetEmpresa(double codigo_empresa);

    // Prepares a connection that Database1 opened by itself: role, language settings, company.
    void Database1AfterConnect(db::Database& database);

    // Name of the grid pack's localisation file, looked for beside the host's executable.
    static constexpr const char* localizationFileName = "traducaodevexpress.ini";
    // Loads the localisation file of `directory` into cxLocalizer, when there is one.
    void loadLocalization(const QString& directory);

private:
    void DataModuleCreate();
};

extern QPointer<TDataModule_Library> DataModule_Library;
