#include "server/postgres_admin.h"

#include <QRegularExpression>
#include <QUrl>
#include <cstring>
#include <string_view>

#include "db/db.h"
#include "postgres_sql.h"
#include "server/access_rights.h"

namespace server::postgres {
namespace {

// The group role that gives logins their rights (setup.sql, rights.sql).
constexpr const char* kLoginGroup = "vorka_login";

// A password's bytes, overwritten when released.
struct SecretBytes {
    explicit SecretBytes(const QString& text) : bytes(text.toUtf8()) {}
    ~SecretBytes() {
        if (!bytes.isEmpty()) explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    QByteArray bytes;
};

QByteArray sqlFile(std::string_view name) {
    for (const auto& file : postgres_sql::kFiles)
        if (file.name == name) return QByteArray(file.text.data(), qsizetype(file.text.size()));
    throw db::Error(QStringLiteral("No server file %1")
                        .arg(QLatin1String(name.data(), qsizetype(name.size()))));
}

QByteArray quotedIdentifier(PGconn* conn, const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(conn, utf8.constData(), std::size_t(utf8.size()));
    if (!quoted) throw db::Error(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

QByteArray quotedLiteral(PGconn* conn, const QByteArray& text) {
    char* quoted = PQescapeLiteral(conn, text.constData(), std::size_t(text.size()));
    if (!quoted) throw db::Error(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

// The schema pgcrypto lives in, quoted: the role check calls crypt() by its full name.
QByteArray pgcryptoSchema(Connection& connection) {
    const auto rows = connection.query(
        "SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n "
        "ON n.oid = e.extnamespace WHERE e.extname = 'pgcrypto'");
    if (rows.empty()) throw db::Error(QStringLiteral("The extension pgcrypto is not installed"));
    return quotedIdentifier(connection.handle(), rows.front().front());
}

// Settings of every login's own sessions, applied at each connection, above the server's
// configuration file and the database's settings:
// - Bound values are never written to the log. The role password (vorka.set_role) and the
//   hand-over row PASSWORD travel as bound values, and the driver never puts a value into
//   statement text, so a statement log or a slow-statement log, and the statement logged with a
//   failure, still show what ran, never a password.
// - No JIT. The report statements' per-row subqueries and package calls swell the planner's cost
//   estimate past jit_above_cost (and, on larger data, the inlining and optimising thresholds),
//   and compiling then costs more than it saves: March's trips statement on 100,000 demo
//   receivings (EXPLAIN ANALYZE) ran 2.1 to 2.9 s with JIT, 0.5 to 0.6 s of it compiling 193
//   functions, and 1.4 to 1.6 s without.
// - Sorts in memory up to 64 MB. The trips statement sorts its rows by carrier for the carrier's
//   freight sum; a year's 99,031 trips (about 34 MB) spilled 20 MB to disk under the default
//   4 MB. A report server has few sessions sorting at once.
void applyLoginSettings(Connection& connection, const QByteArray& role) {
    connection.exec("ALTER ROLE " + role + " SET log_parameter_max_length = 0; ALTER ROLE " + role +
                    " SET log_parameter_max_length_on_error = 0; ALTER ROLE " + role +
                    " SET jit = off; ALTER ROLE " + role + " SET work_mem = '64MB'");
}

void checkResult(PGconn* conn, PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    QString message =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    PQclear(result);
    throw db::Error(message.isEmpty() ? QStringLiteral("The server refused a statement") : message);
}

}  // namespace

void vacuumAnalyze(Connection& connection) {
    // VACUUM marks a page all-visible only once its rows' commit is known to be on disk: the
    // hint bit waits until the log is flushed past the LSN that an asynchronous commit leaves
    // in the commit log, one LSN for a group of 32 transactions. Under synchronous_commit =
    // off the load's commit, and each ANALYZE commit of the pass after it, put unflushed LSNs
    // there, and the tables VACUUM reaches before the WAL writer catches up stay unmarked:
    // their index-only lookups then read the table for every row. So the pass commits
    // synchronously, after a transaction that takes an xid and commits synchronously has
    // flushed the log past the load's commit.
    connection.exec("SET synchronous_commit = on");
    connection.exec("BEGIN; SELECT pg_catalog.pg_current_xact_id(); COMMIT");
    connection.exec("VACUUM (ANALYZE)");
    connection.exec("RESET synchronous_commit");
}

void keepStatementsOutOfLog(Connection& connection) {
    // Session-wide rather than SET LOCAL: log_transaction_sample_rate picks a transaction when
    // it begins.
    connection.exec(
        "SET log_statement = 'none'; SET log_min_duration_statement = -1; "
        "SET log_min_duration_sample = -1; SET log_transaction_sample_rate = 0; "
        "SET log_min_error_statement = panic; SET log_parameter_max_length = 0; "
        "SET log_parameter_max_length_on_error = 0");
}

bool isServerUri(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString uriForDisplay(const QString& uri) {
    QUrl url(uri);
    if (!url.isValid()) return QStringLiteral("postgresql://…");
    url.setPassword(QString());
    QString shown = url.toString();
    // A password may also travel as a query keyword.
    static const QRegularExpression keyword(QStringLiteral("([?&]password=)[^&]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    shown.replace(keyword, QStringLiteral("\\1***"));
    return shown;
}

Connection::Connection(const QString& uri, const QString& user, const QString& password)
    : conn_(nullptr, PQfinish) {
    const QByteArray dbname = uri.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const SecretBytes secret(password);
    std::vector<const char*> keys{"dbname", "client_encoding", "application_name"};
    std::vector<const char*> values{dbname.constData(), "UTF8", "vorka-admin"};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(userBytes.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.bytes.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectdbParams(keys.data(), values.data(), /*expand_dbname=*/1));
    if (!conn_) throw db::Error(QStringLiteral("Out of memory connecting to the server"));
    if (PQstatus(conn_.get()) != CONNECTION_OK)
        throw db::Error(
            QStringLiteral("Cannot connect to %1: %2")
                .arg(uriForDisplay(uri), QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed()));
    exec("SET client_min_messages = warning");
}

Connection::~Connection() = default;

void Connection::exec(const QByteArray& sql) {
    PGresult* result = PQexec(conn_.get(), sql.constData());
    checkResult(conn_.get(), result);
    PQclear(result);
}

std::vector<QStringList> Connection::query(const QByteArray& sql, const QStringList& params) {
    std::vector<QByteArray> storage;
    std::vector<const char*> values;
    storage.reserve(std::size_t(params.size()));
    for (const QString& param : params) {
        storage.push_back(param.toUtf8());
        values.push_back(param.isNull() ? nullptr : storage.back().constData());
    }
    PGresult* result = PQexecParams(conn_.get(), sql.constData(), int(values.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0);
    checkResult(conn_.get(), result);
    std::vector<QStringList> rows;
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList columns;
        for (int column = 0; column < PQnfields(result); ++column)
            columns << (PQgetisnull(result, row, column)
                            ? QString()
                            : QString::fromUtf8(PQgetvalue(result, row, column)));
        rows.push_back(columns);
    }
    PQclear(result);
    return rows;
}

QString loginName(const QString& login) {
    const QString name = login.trimmed().toUpper();
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(name).hasMatch())
        throw db::Error(QStringLiteral("ORA-00987: invalid name '%1'").arg(name));
    return name;
}

void prepareDatabase(Connection& connection, const Credentials& credentials) {
    for (const char* name :
         {"setup", "vorka", "vorka_fis", "vorka_ven", "vorka_pec", "vorka_fin", "vorka_fro"}) {
        connection.exec(sqlFile(name));
    }
    connection.exec(sqlFile("objects").replace("@PGCRYPTO@", pgcryptoSchema(connection)));
    connection.exec(sqlFile("rights"));
    connection.exec(postgresGrantStatements(kLoginGroup));

    const QString login = loginName(credentials.user);
    setLoginPassword(connection, login, credentials.password, !loginExists(connection, login));
    setRolePassword(connection, QString::fromLatin1(kApplicationRole), credentials.rolePassword);
    // Logins made before these settings existed get them too.
    for (const QStringList& member :
         connection.query("SELECT r.rolname FROM pg_catalog.pg_auth_members m "
                          "JOIN pg_catalog.pg_roles r ON r.oid = m.member "
                          "JOIN pg_catalog.pg_roles g ON g.oid = m.roleid "
                          "WHERE g.rolname = $1 AND r.rolcanlogin AND NOT r.rolsuper",
                          {QString::fromLatin1(kLoginGroup)}))
        applyLoginSettings(connection, quotedIdentifier(connection.handle(), member.front()));
}

void initDatabase(const QString& uri, const Credentials& credentials) {
    Connection connection(uri);
    keepStatementsOutOfLog(connection);
    connection.exec("BEGIN");
    try {
        prepareDatabase(connection, credentials);
        connection.exec("COMMIT");
    } catch (...) {
        PQclear(PQexec(connection.handle(), "ROLLBACK"));
        throw;
    }
}

bool loginExists(Connection& connection, const QString& login) {
    return !connection
                .query("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", {loginName(login)})
                .empty();
}

void setLoginPassword(Connection& connection, const QString& login, const QString& password,
                      bool create) {
    const QString name = loginName(login);
    requireUsablePassword(password);
    keepStatementsOutOfLog(connection);
    PGconn* conn = connection.handle();
    const QByteArray role = quotedIdentifier(conn, name);
    if (create)
        connection.exec("CREATE ROLE " + role + " LOGIN");
    else if (!connection
                  .query("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1 AND "
                         "(rolsuper OR NOT rolcanlogin)",
                         {name})
                  .empty())
        // Never hand a superuser's or a group role's password to the application's settings.
        throw db::Error(QStringLiteral("%1 is not an application login").arg(name));
    connection.exec("GRANT " + QByteArray(kLoginGroup) + " TO " + role);
    applyLoginSettings(connection, role);

    // Only the SCRAM verifier, computed here, reaches the server.
    const SecretBytes secret(password);
    const QByteArray user = name.toUtf8();
    char* verifier =
        PQencryptPasswordConn(conn, secret.bytes.constData(), user.constData(), "scram-sha-256");
    if (!verifier)
        throw db::Error(QStringLiteral("Cannot compute the password verifier: %1")
                            .arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    const QByteArray literal = quotedLiteral(conn, QByteArray(verifier));
    PQfreemem(verifier);
    connection.exec("ALTER ROLE " + role + " PASSWORD " + literal);
}

void setRolePassword(Connection& connection, const QString& role, const QString& password) {
    const QString name = loginName(role);
    requireUsablePassword(password);
    const QByteArray crypto = pgcryptoSchema(connection);
    // The password travels as a bound value.
    keepStatementsOutOfLog(connection);
    connection.query("INSERT INTO vorka.papel_banco (papel, hash_senha) VALUES ($1, " + crypto +
                         ".crypt($2, " + crypto +
                         ".gen_salt('bf', 10))) ON CONFLICT (papel) DO UPDATE SET hash_senha = "
                         "excluded.hash_senha",
                     {name, password});
}

}  // namespace server::postgres
