/*
 * Gives a test a provisioned server and three ways to reach it: the host's lasting connection, an
 * administrator connection opened for one call, and the SQLite files themselves. The Server
 * constructor provisions the directory, opens a session handle and attaches it to the database
 * named Host_Db, through which the host helpers later find it by name. Teardown goes the other
 * way, with database objects released before the handle they use is closed. LoadedLibrary starts
 * the library on top of such a server and shuts it down while the server still exists.
 */
#include "plugin_fixture.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>

#include "db/statement_splitter.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "server/admin.h"
#include "server/server_files.h"

namespace plugin_test {

QString buildDir() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/..");
}

db::ParamList loginParams(const QString& directory) {
    return db::ParamList(
        QStringList{"SERVER NAME=" + directory, "USER NAME=" + kUser, "PASSWORD=" + kPassword});
}

void runScript(const QString& server, const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    db::Session& session = db::Session::defaultSession();
    const db::Handle handle = session.openAdministrator(server);
    {
        // The inner block destroys the administrator database before the handle it is attached to
        // is closed.
        db::Database administrator(QStringLiteral("Fixture_Administrator"));
        administrator.attach(handle);
        for (const auto& statement : db::splitStatements(QString::fromUtf8(file.readAll()))) {
            db::Query query;
            query.setDatabaseName(administrator.alias());
            query.setSql({statement.text});
            query.execSQL();
        }
    }
    session.close(handle);
}

void loadFreightMonth(const QString& server) {
    runScript(server, QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/support/freight_fixture.sql"));
    runScript(server,
              QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/plugin/reports/freight_month.sql"));
}

Server::Server(int hostCompany) {
    // A new server is provisioned for each fixture object, so the passwords are hashed at the
    // lowest cost.
    server::provisionServer(dir_.path(), {kUser, kPassword, kRolePassword},
                            server::HashCost::lowest());

    hostHandle_ = db::Session::defaultSession().open(loginParams(dir_.path()));
    hostDatabase_ = std::make_unique<db::Database>(QStringLiteral("Host_Db"));
    hostDatabase_->attach(hostHandle_);
    hostExec("SET ROLE VORKA_USER IDENTIFIED BY :password", {{"password", kRolePassword}});
    hostExec("BEGIN VORKA.SET_NLS_PARAMETERS; END;");
    // Zero or a negative number leaves the session without a company.
    if (hostCompany > 0)
        hostExec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:e); END;", {{"e", hostCompany}});
}

Server::~Server() {
    // The database is attached to the handle, so it has to go first.
    hostDatabase_.reset();
    db::Session::defaultSession().close(hostHandle_);
}

namespace {

// Nulls are cleared and ints bound as integers; any other type goes as text, so a 64-bit integer
// or a double arrives as its string form.
void bind(db::Query& query, const QVariantMap& params) {
    for (auto it = params.begin(); it != params.end(); ++it) {
        db::Param& param = query.paramByName(it.key());
        if (it.value().isNull())
            param.clear();
        else if (it.value().typeId() == QMetaType::Int)
            param.setAsInteger(it.value().toInt());
        else
            param.setAsString(it.value().toString());
    }
}

}  // namespace

void Server::hostExec(const QString& sql, const QVariantMap& params) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Host_Db"));
    query.setSql({sql});
    bind(query, params);
    query.execSQL();
}

QVariant Server::hostValue(const QString& sql) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Host_Db"));
    query.setSql({sql});
    query.open();
    // No row gives an invalid QVariant, which turns into 0 through toInt().
    return query.eof() ? QVariant() : query.field(0).value();
}

namespace {

// Runs `work` with a query on an administrator's connection to `server`.
template <class Work>
auto asAdministrator(const QString& server, const QString& sql, Work work) {
    db::Session& session = db::Session::defaultSession();
    const db::Handle handle = session.openAdministrator(server);
    // Declared ahead of the database and the query, so it is destroyed after them. The handle is
    // therefore closed last, even when the work throws.
    struct Close {
        db::Session& session;
        db::Handle handle;
        ~Close() { session.close(handle); }
    } close{session, handle};
    db::Database administrator(QStringLiteral("Fixture_Administrator"));
    administrator.attach(handle);
    db::Query query;
    query.setDatabaseName(administrator.alias());
    query.setSql({sql});
    return work(query);
}

}  // namespace

void Server::adminExec(const QString& sql, const QVariantMap& params) {
    asAdministrator(dir_.path(), sql, [&](db::Query& query) {
        bind(query, params);
        query.execSQL();
        // The template returns whatever the work returns, so a statement without a result hands
        // back a dummy.
        return 0;
    });
}

QVariant Server::adminValue(const QString& sql) {
    return asAdministrator(dir_.path(), sql, [](db::Query& query) {
        query.open();
        // The value is taken out before the query closes.
        QVariant value = query.eof() ? QVariant() : query.field(0).value();
        query.close();
        return value;
    });
}

void Server::raw(const QString& sql, const QByteArray& blob) {
    server::ServerFiles files(dir_.path());
    db::sqlite::StatementPtr statement;
    const QByteArray text = sql.toUtf8();
    ASSERT_EQ(db::sqlite::prepareStatement(files.handle(), text.constData(), -1, 0, statement),
              SQLITE_OK)
        << sqlite3_errmsg(files.handle());
    // A null array binds nothing, while an empty one is still bound. SQLITE_TRANSIENT makes SQLite
    // keep its own copy of the bytes.
    if (!blob.isNull())
        sqlite3_bind_blob(statement.get(), 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    // Stepped once and expected to finish, so a statement that returns a row fails the assertion.
    const int result = sqlite3_step(statement.get());
    statement.reset();
    ASSERT_EQ(result, SQLITE_DONE) << sqlite3_errmsg(files.handle());
}

void Server::setClockOffset(qint64 seconds) {
    server::ServerFiles files(dir_.path());
    server::setClockOffset(files.handle(), seconds);
}

void Server::addHandOverRow(const QString& name, const QVariant& value, int position) {
    hostExec("insert into vorka.vorka_session (name, c_value, n_value) values (:n, :v, :p)",
             {{"n", name}, {"v", value}, {"p", position}});
}

int Server::handOverRowCount() {
    return hostValue("select count(*) from vorka.vorka_session").toInt();
}

// Members are built before this body runs, so the server, its environment settings and the
// scripted interaction are in place when the library loads.
LoadedLibrary::LoadedLibrary() {
    host::libraryLoad();
}

LoadedLibrary::~LoadedLibrary() {
    // LibExit() comes before the unload, and both run before the members are destroyed, while the
    // server directory still exists.
    LibExit();
    host::libraryUnload();
}

}  // namespace plugin_test
