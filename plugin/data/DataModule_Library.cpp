/*
 * Sets up the Oracle connection of the library and prepares every session it opens. The
 * constructor fills the connection parameters from the deployment settings, hooks the
 * after-connect handler, registers the grid pack's localiser and then loads its translations. On
 * connect, one query enables the role, sets the language parameters and selects the company, in
 * that order. SetEmpresa later switches the company through the same statement.
 */
#include "data/DataModule_Library.h"

#include <QFileInfo>
#include <QLocale>
#include <QtGlobal>

#include "data/deployment_settings.h"
#include "i18n/pack_texts.h"
#include "ui/application.h"

// Constant-initialised, so code running in another file's dynamic initialisers reads null here,
// not garbage. The pointer does not own the module and turns null when the module is destroyed.
constinit QPointer<TDataModule_Library> DataModule_Library;

namespace {

// The default parameter list; the deployment settings complete server and login.
db::ParamList defaultParams(const DeploymentSettings& settings) {
    return db::ParamList(QStringList{
        QStringLiteral("SERVER NAME=") + settings.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.userName,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    });
}

// "DEFAULT COMPANY" read with the library's decimal separator; 1 when missing or no number.
double defaultCompany(const db::ParamList& params) {
    // Grouping is rejected so that a thousands separator cannot change the number: where the point
    // groups digits, "1.000" fails and yields company 1, not 1000.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double company =
        locale.toDouble(params.value(QStringLiteral("DEFAULT COMPANY")).trimmed(), &ok);
    return ok ? company : 1.0;
}

// Makes `company` the server session's current company, on `query`.
void execSetEmpresa(db::Query& query, double company) {
    // The caller must have named the database on the query already. Binding the company as a
    // number keeps locale-dependent decimal separators out of the statement.
    query.setSql({QStringLiteral("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(company);
    query.execSQL();
}

}  // namespace

TDataModule_Library::TDataModule_Library(QObject* parent)
    : QObject(parent),
      siLangDispatcher_Main(new i18n::LangDispatcher(
          {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")},
          this)),
      Database1(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    Database1.setDriverName(QStringLiteral("ORACLE"));
    Database1.setLoginPrompt(false);
    Database1.setSessionName(QStringLiteral("Default"));
    Database1.setParams(defaultParams(readDeploymentSettings()));
    // The lambda captures this module, which is why the destructor clears the handler.
    Database1.afterConnect = [this](db::Database& database) { Database1AfterConnect(database); };
    i18n::setPackLocalizer(&cxLocalizer);
    DataModuleCreate();
}

// Another localiser registered in the meantime stays in place; the pack's pointer is reset only
// while it still refers to this module's member, which is about to disappear.
TDataModule_Library::~TDataModule_Library() {
    if (i18n::packLocalizer() == &cxLocalizer) i18n::setPackLocalizer(nullptr);
    Database1.afterConnect = nullptr;
    Database1.close();
}

void TDataModule_Library::DataModuleCreate() {
    loadLocalization(ui::hostExecutableDir());
}

void TDataModule_Library::loadLocalization(const QString& directory) {
    const QString path = directory + '/' + QLatin1String(localizationFileName);
    // The file is optional, so its absence is not logged.
    if (!QFileInfo::exists(path)) return;
    QString error;
    if (!cxLocalizer.loadFromFile(path, &error)) {
        // The pack keeps its built-in texts; the load of the library goes on.
        qWarning("Localisation file ignored: %s", qUtf8Printable(error));
        return;
    }
    // The second translation is preferred: three translations give min(1, 2) = 1, a single one
    // gives min(1, 0) = 0.
    cxLocalizer.setLanguageIndex(std::min(1, cxLocalizer.translationCount() - 1));
    cxLocalizer.setActive(true);
}

// An exception in any step skips the steps after it. The role password is read from the
// environment on each connect and not kept in a member.
void TDataModule_Library::Database1AfterConnect(db::Database&) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    // The password is bound, never part of the statement text.
    query.setSql({QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password")});
    query.paramByName(QStringLiteral("password"))
        .setAsString(readDeploymentSettings().rolePassword);
    query.execSQL();
    query.setSql({QStringLiteral("BEGIN VORKA.SET_NLS_PARAMETERS; END;")});
    query.execSQL();
    // Takes the company from the parameters as they stand at connect time, which may differ from
    // the constructor's defaults.
    execSetEmpresa(query, defaultCompany(Database1.params()));
}

// Leaves the "DEFAULT COMPANY" parameter alone, so a new connection starts with that company
// again, not with the one set here.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    execSetEmpresa(query, codigo_empresa);
}
