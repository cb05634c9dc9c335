#include "security.h"

#include <QRegularExpression>

#include "db/db.h"
#include "password_hash.h"
#include "server/admin.h"
#include "sqlite_util.h"

namespace server {
namespace {

constexpr int kLogonDenied = 1017;

struct StoredSecret {
    PasswordHash hash;
    bool active = false;
};

// Reads one stored hash: `sql` selects SALT, HASH, ITERACOES and an "active" flag by name.
bool readSecret(sqlite3* db, const char* sql, const QString& name, StoredSecret& secret) {
    Statement statement = prepare(db, sql);
    bindText(statement.get(), 1, name);
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throwLastError(db);
    secret.hash.salt = QByteArray::fromHex(columnText(statement.get(), 0).toLatin1());
    secret.hash.hash = QByteArray::fromHex(columnText(statement.get(), 1).toLatin1());
    secret.hash.iterations = sqlite3_column_int(statement.get(), 2);
    secret.active = columnText(statement.get(), 3) == QLatin1String("S");
    return true;
}

void storeSecret(sqlite3* db, const char* sql, const QString& name, const QString& password,
                 int iterations) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(name).hasMatch())
        throw db::Error(QStringLiteral("ORA-00987: invalid name '%1'").arg(name));
    if (password.isEmpty())
        throw db::Error(QStringLiteral("ORA-00988: missing or invalid password"));
    if (iterations < 1) throw db::Error(QStringLiteral("Invalid number of hash iterations"));

    const PasswordHash hash = hashPassword(password, iterations);
    Statement statement = prepare(db, sql);
    bindText(statement.get(), 1, name);
    bindText(statement.get(), 2, QString::fromLatin1(hash.salt.toHex()));
    bindText(statement.get(), 3, QString::fromLatin1(hash.hash.toHex()));
    sqlite3_bind_int(statement.get(), 4, iterations);
    runToCompletion(db, statement.get());
}

}  // namespace

void authenticateLogin(sqlite3* db, const QString& user, const QString& password) {
    const QString login = user.trimmed().toUpper();
    StoredSecret secret;
    const bool known = !login.isEmpty() &&
                       readSecret(db,
                                  "SELECT SALT, HASH, ITERACOES, ATIVO FROM VORKA.USUARIO_BANCO "
                                  "WHERE LOGIN = ?1",
                                  login, secret);
    if (!known) {
        // An unknown login costs the same hashing work, so timing does not tell logins apart.
        verifyPassword(password, PasswordHash{QByteArray(16, '\0'), QByteArray(32, '\0'),
                                              kDefaultHashIterations});
    }
    if (!known || !verifyPassword(password, secret.hash) || !secret.active)
        throw db::Error(QStringLiteral("ORA-01017: invalid username/password; logon denied"),
                        kLogonDenied);
}

void enableRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                const QString& password) {
    const QString name = role.trimmed().toUpper();
    StoredSecret secret;
    if (!readSecret(db, "SELECT SALT, HASH, ITERACOES, 'S' FROM VORKA.PAPEL_BANCO WHERE PAPEL = ?1",
                    name, secret))
        throw db::Error(QStringLiteral("ORA-01919: role '%1' does not exist").arg(name), 1919);
    if (!verifyPassword(password, secret.hash))
        throw db::Error(
            QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name), 1979);
    state.roleEnabled = true;
}

void storeLoginPassword(sqlite3* db, const QString& login, const QString& password,
                        int iterations) {
    storeSecret(db,
                "INSERT OR REPLACE INTO VORKA.USUARIO_BANCO (LOGIN, SALT, HASH, ITERACOES, ATIVO) "
                "VALUES (?1, ?2, ?3, ?4, 'S')",
                login.trimmed().toUpper(), password, iterations);
}

void storeRolePassword(sqlite3* db, const QString& role, const QString& password, int iterations) {
    storeSecret(db,
                "INSERT OR REPLACE INTO VORKA.PAPEL_BANCO (PAPEL, SALT, HASH, ITERACOES) "
                "VALUES (?1, ?2, ?3, ?4)",
                role.trimmed().toUpper(), password, iterations);
}

}  // namespace server
