/*
 * Gives the engine's tests a small Oracle-like server and a throwaway database to run against.
 * TestServer answers the driver's callbacks for schemas, SQL functions, login, roles and procedure
 * calls, with the session's company and role kept in SessionState. ScratchServer provisions either
 * schema files in a temporary directory or a new PostgreSQL database, then sets up a Database that
 * its queries find by name. The two forms mirror each other's tables, routines and error texts, so
 * a change to one usually belongs in the other. Failures raised here travel as db::Error, which
 * errorOf turns into text that tests can compare.
 */
#include "test_server.h"

#include <sqlite3.h>

#include "db/sqlite_handles.h"
#include "pg_cluster.h"
#include "scoped_env.h"

namespace dbtest {

using db::sqlite::SessionState;

namespace {
// Accepts several statements separated by semicolons, because sqlite3_exec works through the whole
// string. It stops at the first failure, and outside a transaction the statements before that one
// stay in effect.
void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer; after that the pointer
        // is dead.
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw db::Error(message);
    }
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
    // The company is read at call time, not at registration. A null variant, the value before a
    // company is set or after a null is passed to SET_EMPRESA, becomes SQL NULL rather than 0.
    if (state->currentCompany.isNull())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, state->currentCompany.toLongLong());
}

void dobro(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Reading argv[0] needs no check because the function is registered with exactly one argument.
    // SQLite converts text on the way, so '2.5' gives 5.0.
    sqlite3_result_double(ctx, 2 * sqlite3_value_double(argv[0]));
}
}  // namespace

// These names serve both as SQL qualifiers and, in lower case, as file names: APP is stored in
// app.db.
QStringList TestServer::schemaNames() const {
    return {QStringLiteral("APP"), QStringLiteral("FIS")};
}

void TestServer::createSchema(sqlite3* db) {
    // Both schemas must already be attached to this connection, since the names are qualified. IF
    // NOT EXISTS lets provisioning run again over existing files without losing rows. SQLite takes
    // only an affinity from types such as NUMBER(15,2) and enforces neither length nor scale.
    run(db,
        "CREATE TABLE IF NOT EXISTS APP.EMPRESA(CODIGO_EMPRESA NUMBER(10) PRIMARY KEY,"
        " RAZAO_SOCIAL VARCHAR2(80), LOGOTIPO BLOB);"
        "CREATE TABLE IF NOT EXISTS APP.MOVIMENTO(ID NUMBER(10), DATA DATE, VALOR NUMBER(15,2),"
        " NOME VARCHAR2(40), OBS CLOB);"
        "CREATE TABLE IF NOT EXISTS FIS.SESSAO(name VARCHAR2(60), c_value VARCHAR2(200),"
        " n_value NUMBER);");
}

void TestServer::registerFunctions(sqlite3* db, SessionState* state) {
    // SQLite keeps the raw state pointer and gets no destructor for it, so the state must outlive
    // the registration. The function is not flagged deterministic because its result changes with
    // the session; DOBRO depends on its argument alone and may be.
    sqlite3_create_function_v2(db, "APP.PKG.GET_EMPRESA", 0, SQLITE_UTF8, state, getEmpresa,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "APP.PKG.DOBRO", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               dobro, nullptr, nullptr, nullptr);
}

void TestServer::authenticate(sqlite3*, const QString& user, const QString& password) {
    // The user name ignores case while the password must match exactly, so the "scott" sent by
    // params() is accepted.
    if (user.compare(QLatin1String("SCOTT"), Qt::CaseInsensitive) != 0 ||
        password != QLatin1String("tiger"))
        throw db::Error(QStringLiteral("ORA-01017: invalid username/password; logon denied"), 1017);
}

void TestServer::setRole(sqlite3*, SessionState& state, const QString& role,
                         const QString& password) {
    if (role.compare(QLatin1String("APP_ROLE"), Qt::CaseInsensitive) != 0 ||
        password != QLatin1String("s3cret"))
        throw db::Error(QStringLiteral("ORA-01979: missing or invalid password for role"), 1979);
    // Reached only after both checks pass; a refused role leaves the flag as it was.
    state.roleEnabled = true;
}

bool TestServer::callProcedure(sqlite3* db, SessionState& state, const QString& name,
                               const std::vector<QVariant>& args) {
    const QString upper = name.toUpper();
    // The argument count is part of the match: SET_EMPRESA with two arguments falls through to the
    // final false, which reports the call as not handled.
    if (upper == QLatin1String("APP.PKG.SET_EMPRESA") && args.size() == 1) {
        state.currentCompany = args[0];
        return true;
    }
    if (upper == QLatin1String("APP.PKG.INSERE") && args.size() == 1) {
        // Converting to an integer first means the statement text receives only digits and perhaps
        // a minus sign. An argument that is not a number becomes 0.
        const QByteArray sql = "INSERT INTO APP.MOVIMENTO(ID) VALUES(" +
                               QByteArray::number(args[0].toLongLong()) + ")";
        run(db, sql.constData());
        return true;
    }
    if (upper == QLatin1String("APP.PKG.FALHA"))
        throw db::Error(QStringLiteral("ORA-20001: falha proposital"), 20001);
    return false;
}

QStringList TestServer::parameterlessFunctions() const {
    return {QStringLiteral("APP.PKG.GET_EMPRESA")};
}

std::vector<db::sqlite::TableGrant> TestServer::tableGrants() const {
    using namespace db::sqlite;
    const unsigned all = kSelect | kInsert | kUpdate | kDelete;
    return {{QStringLiteral("APP.*"), all, TableGrant::Grantee::EveryLogin},
            {QStringLiteral("FIS.*"), all, TableGrant::Grantee::EveryLogin}};
}

std::vector<db::sqlite::SessionTable> TestServer::sessionTables() const {
    // Only the column list is given here, not a whole CREATE statement. The PostgreSQL form builds
    // the same two columns in vorka.inicia_sessao.
    return {{QStringLiteral("APP.PRIVADA"),
             QStringLiteral("NAME VARCHAR2(60) NOT NULL, C_VALUE VARCHAR2(200)")}};
}

void ScratchServer::define(const QString& sql) {
    if (server_ == Server::Postgres) {
        testsupport::PgCluster::shared().psql(sql, pgDatabase_);
        return;
    }
    db::sqlite::ConnectionPtr connection;
    if (db::sqlite::openDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 connection) != SQLITE_OK)
        throw db::Error(QStringLiteral("cannot open a connection"));
    sqlite3* db = connection.get();
    // The main database is in memory, so DDL has to qualify its names with APP or FIS to reach the
    // files. The three-argument arg() substitutes in one pass, so a "%1" inside the path is not
    // expanded again. The temporary UTF-8 buffer lives until run returns.
    for (const QString& schema : TestServer::instance().schemaNames())
        run(db, QStringLiteral("ATTACH DATABASE '%1/%2.db' AS %3")
                    .arg(dir_.path(), schema.toLower(), schema)
                    .toUtf8()
                    .constData());
    run(db, sql.toUtf8().constData());
}

QString errorOf(const std::function<void()>& f) {
    // Only db::Error is turned into text; another exception type passes through and fails the
    // calling test.
    try {
        f();
    } catch (const db::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TestServer& TestServer::instance() {
    static TestServer server;
    // The object is built once, but the installation is repeated on each call. The driver receives
    // a pointer to an object with static lifetime.
    db::sqlite::installServerExtension(&server);
    return server;
}

void provisionTestServer(const QString& directory) {
    TestServer& server = TestServer::instance();
    db::sqlite::ConnectionPtr connection;
    if (db::sqlite::openDatabase(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 connection) != SQLITE_OK)
        throw db::Error(QStringLiteral("cannot open SQLite"));
    // All schemas are attached before createSchema, which creates tables in both. SQLite creates a
    // missing file such as app.db but not a missing directory.
    for (const QString& schema : server.schemaNames()) {
        const QByteArray sql = QStringLiteral("ATTACH DATABASE '%1/%2.db' AS %3")
                                   .arg(directory, schema.toLower(), schema)
                                   .toUtf8();
        run(connection.get(), sql.constData());
    }
    server.createSchema(connection.get());
}

namespace {

// TestServer's objects in PostgreSQL form. Package functions are schema.package__function;
// per-session state lives in settings of the connection, the session table in pg_temp.
constexpr const char* kPostgresSchema = R"sql(
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS pgcrypto;
DO $$ BEGIN CREATE ROLE "SCOTT" LOGIN PASSWORD 'tiger';
EXCEPTION WHEN duplicate_object THEN NULL; END $$;
CREATE SCHEMA app; CREATE SCHEMA fis; CREATE SCHEMA vorka;
CREATE TABLE app.empresa(codigo_empresa numeric(10) PRIMARY KEY, razao_social varchar(80),
  logotipo bytea);
CREATE TABLE app.movimento(id numeric(10), data timestamp(0), valor numeric(15,2),
  nome varchar(40), obs text);
CREATE TABLE fis.sessao(name varchar(60), c_value varchar(200), n_value numeric);
CREATE FUNCTION app.pkg__get_empresa() RETURNS numeric LANGUAGE sql STABLE
  AS $$ SELECT nullif(current_setting('app.empresa', true), '')::numeric $$;
CREATE FUNCTION app.pkg__dobro(x numeric) RETURNS numeric LANGUAGE sql IMMUTABLE
  AS $$ SELECT 2 * x $$;
CREATE PROCEDURE app.pkg__set_empresa(x numeric) LANGUAGE sql
  AS $$ SELECT set_config('app.empresa', coalesce(x::text, ''), false) $$;
CREATE PROCEDURE app.pkg__insere(x numeric) LANGUAGE sql
  AS $$ INSERT INTO app.movimento(id) VALUES (x) $$;
CREATE PROCEDURE app.pkg__falha() LANGUAGE plpgsql
  AS $$ BEGIN RAISE EXCEPTION 'ORA-20001: falha proposital'; END $$;
CREATE PROCEDURE vorka.inicia_sessao() LANGUAGE plpgsql AS $$ BEGIN
  CREATE TEMP TABLE IF NOT EXISTS privada(name varchar(60) NOT NULL, c_value varchar(200));
END $$;
CREATE PROCEDURE vorka.set_role(papel text, senha text) LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog AS $$ BEGIN
  IF upper(papel) <> 'APP_ROLE' OR senha IS DISTINCT FROM 's3cret' THEN
    RAISE EXCEPTION 'ORA-01979: missing or invalid password for role';
  END IF;
  PERFORM set_config('app.papel', 'S', false);
END $$;
GRANT USAGE ON SCHEMA app, fis, vorka TO "SCOTT";
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA app, fis TO "SCOTT";
)sql";

}  // namespace

std::string serverName(Server server) {
    return server == Server::Postgres ? "PostgreSQL" : "Embedded";
}

ScratchServer::ScratchServer(Server server) : server_(server) {
    // The extension has to be installed before a database is provisioned or opened.
    TestServer::instance();
    if (server_ == Server::Postgres) {
        const testsupport::PgCluster& cluster = testsupport::PgCluster::shared();
        // Each instance needs a new database, because the script's CREATE SCHEMA and CREATE TABLE
        // fail on a second run. The login role belongs to the whole cluster, so the script
        // tolerates finding it there already.
        pgDatabase_ = cluster.createDatabase(QStringLiteral("db"));
        cluster.psql(QString::fromUtf8(kPostgresSchema), pgDatabase_);
    } else {
        provisionTestServer(dir_.path());
    }
    database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // params() reads pgDatabase_ or dir_, so this comes after provisioning.
    database_->setParams(params());
}

QString ScratchServer::superuserUri() const {
    return testsupport::PgCluster::shared().uri(pgDatabase_);
}

ScratchServer::~ScratchServer() {
    // The Database goes first, before dir_ deletes the directory holding the schema files.
    database_.reset();
}

db::ParamList ScratchServer::params() const {
    const QString serverName =
        server_ == Server::Postgres
            ? QStringLiteral("postgresql:///%1?host=%2")
                  .arg(pgDatabase_, testsupport::PgCluster::shared().socketDir())
            : dir_.path();
    return db::ParamList({QStringLiteral("SERVER NAME=") + serverName,
                          QStringLiteral("USER NAME=scott"), QStringLiteral("PASSWORD=tiger")});
}

QStringList ScratchServer::rows(const QString& sql) {
    const testsupport::ScopedDefaultLocale data(QLocale::c());  // numbers as Oracle's text: "2.5"
    db::Query q;
    // The spelling differs in case from the constructor's "Data_Base", so this relies on a lookup
    // that ignores case.
    q.setDatabaseName(QStringLiteral("data_base"));
    q.setSql({sql});
    q.open();
    QStringList result;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i) fields << q.field(i).asString();
        // A row holding 1 and 'a' becomes "1|a". A "|" inside a field is not escaped, and a query
        // without rows gives an empty list.
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

void ScratchServer::exec(const QString& sql) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.execSQL();
}

}  // namespace dbtest
