/*
 * Keeps one database session open and passes its parameters to a callback through short-lived rows
 * in vorka.vorka_session. The constructor opens a handle, attaches it to a database object under
 * an alias, then sends the setup statements. Every query here names that alias, so none may run
 * before the attach.
 */
#include "host_connection.h"

namespace {

const QString hostAlias = QStringLiteral("ERP_Host");

}  // namespace

HostConnection::HostConnection(const QString& serverDirectory, int company)
    : serverDirectory_(serverDirectory) {
    handle_ = db::Session::defaultSession().open(db::ParamList(QStringList{
        QStringLiteral("SERVER NAME=") + serverDirectory,
        QStringLiteral("USER NAME=") + qEnvironmentVariable("VORKA_USER"),
        QStringLiteral("PASSWORD=") + qEnvironmentVariable("VORKA_PASSWORD"),
    }));
    database_ = std::make_unique<db::Database>(hostAlias);
    database_->attach(handle_);
    // The role password is a bound value, never statement text.
    exec(QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password"), QStringLiteral("password"),
         qEnvironmentVariable("VORKA_ROLE_PASSWORD"));
    exec(QStringLiteral("BEGIN VORKA.SET_NLS_PARAMETERS; END;"));
    exec(QStringLiteral("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;"),
         QStringLiteral("empresa"), company);
}

HostConnection::~HostConnection() {
    // The database object is attached to the handle, so it goes first; left to member destruction,
    // it would outlive the close below.
    database_.reset();
    db::Session::defaultSession().close(handle_);
}

void HostConnection::handOver(int language, int company, const std::function<void()>& sync) {
    try {
        // Inside the try, so that a failure at the third row still removes the first two.
        writeHandOver(language, company);
        sync();
    } catch (...) {
        try {
            removeHandOver();
        } catch (...) {  // the first failure is the one to report
        }
        // The inner handler has ended by now, so this rethrows the failure of the write or of
        // sync.
        throw;
    }
    removeHandOver();
}

void HostConnection::writeHandOver(int language, int company) {
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("SERVER NAME"), serverDirectory_},
        {QStringLiteral("USER NAME"), qEnvironmentVariable("VORKA_USER")},
        {QStringLiteral("PASSWORD"), qEnvironmentVariable("VORKA_PASSWORD")},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
    };
    int position = 0;
    for (const auto& [name, value] : rows) {
        db::Query query;
        query.setDatabaseName(hostAlias);
        query.setSql(
            {QStringLiteral("insert into vorka.vorka_session (name, c_value, n_value) values "
                            "(:name, :value, :pos)")});
        // The prefix marks the rows for removeHandOver: LANGUAGE is stored as *BDE*LANGUAGE, which
        // its LIKE pattern matches, the asterisks being literal there.
        query.paramByName(QStringLiteral("name")).setAsString(QStringLiteral("*BDE*") + name);
        query.paramByName(QStringLiteral("value")).setAsString(value);
        // Counts from 1, so SERVER NAME gets 1 and DEFAULT COMPANY 5.
        query.paramByName(QStringLiteral("pos")).setAsInteger(++position);
        query.execSQL();
    }
}

void HostConnection::removeHandOver() {
    exec(QStringLiteral("delete vorka.vorka_session where name like '*BDE*%'"));
}

void HostConnection::exec(const QString& sql, const QString& param, const QVariant& value) {
    db::Query query;
    query.setDatabaseName(hostAlias);
    query.setSql({sql});
    if (!param.isEmpty()) {
        db::Param& p = query.paramByName(param);
        // Only a QString is bound as text; a number such as company 1 goes as the float 1.0.
        if (value.typeId() == QMetaType::QString)
            p.setAsString(value.toString());
        else
            p.setAsFloat(value.toDouble());
    }
    query.execSQL();
}
