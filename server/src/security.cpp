/*
 * Checks and stores the passwords of logins and roles. Public functions trim and capitalise the
 * name first, then read through readSecret or write through storeSecret. Both checks follow one
 * order: fetch the stored hash, compare, reject, and only then let upgradeSecret replace an
 * outdated record, so a failed check never rewrites a row.
 */
#include "security.h"

#include <QRegularExpression>

#include "db/db.h"
#include "password_hash.h"
#include "sqlite_util.h"

namespace server {
namespace {

constexpr int kLogonDenied = 1017;

// The defaults describe a name that was not found: no hash and not active, which authenticateLogin
// refuses.
struct StoredSecret {
    QByteArray hash;
    bool active = false;
};

// Reads one stored hash: `sql` selects HASH_SENHA and an "active" flag.
bool readSecret(sqlite3* db, const char* sql, const QString& name, StoredSecret& secret) {
    Statement statement = prepare(db, sql);
    bindText(statement.get(), 1, name);
    const int rc = sqlite3_step(statement.get());
    // No row is a normal answer and leaves `secret` untouched; other results besides a row are
    // errors.
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) throwLastError(db);
    // The bytes are copied because SQLite's pointer dies with the statement. The blob is fetched
    // before its length, the order SQLite advises.
    secret.hash = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement.get(), 0)),
                             sqlite3_column_bytes(statement.get(), 0));
    // Only an exact S counts as active; NULL or another letter makes the login inactive.
    secret.active = columnText(statement.get(), 1) == QLatin1String("S");
    return true;
}

// `sql` must take the name as ?1 and the hash as ?2.
void storeSecret(sqlite3* db, const char* sql, const QString& name, const QString& password,
                 const HashCost& cost) {
    // One to 30 characters, starting with a capital letter: VORKA_USER passes, 1ABC and vorka do
    // not. Callers must therefore capitalise the name beforehand.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
    if (!identifier.match(name).hasMatch())
        throw db::Error(QStringLiteral("ORA-00987: invalid name '%1'").arg(name));
    // Runs before the hashing and the write, so a password rejected here leaves the stored one in
    // place.
    requireUsablePassword(password);

    const QByteArray hash = hashPassword(password, cost);
    Statement statement = prepare(db, sql);
    bindText(statement.get(), 1, name);
    sqlite3_bind_text(statement.get(), 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    runToCompletion(db, statement.get());
}

// Replaces a PBKDF2 record that just matched by an Argon2id string of the same password. The
// row changes only if it still holds that record. A server that cannot be written now (read
// only, full, busy) keeps the old record and upgrades at a later check.
void upgradeSecret(sqlite3* db, const char* sql, const QString& name, const QString& password,
                   const QByteArray& old) {
    const QByteArray hash = hashPassword(password, HashCost::standard());
    // `sql` compares the stored hash with ?3. If another session has changed the password
    // meanwhile, no row matches, the step still ends with SQLITE_DONE and the newer password
    // survives.
    Statement statement = prepare(db, sql);
    bindText(statement.get(), 1, name);
    sqlite3_bind_text(statement.get(), 2, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement.get(), 3, old.constData(), int(old.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement.get());
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT, 517,
    // becomes 5, SQLITE_BUSY. Without the mask such variants would miss the tolerated cases below
    // and fail a login whose password was right.
    const int primary = rc & 0xff;
    if (rc != SQLITE_DONE && primary != SQLITE_BUSY && primary != SQLITE_READONLY &&
        primary != SQLITE_FULL && primary != SQLITE_IOERR)
        throwLastError(db);
}

}  // namespace

void authenticateLogin(sqlite3* db, const QString& user, const QString& password) {
    const QString login = user.trimmed().toUpper();
    StoredSecret secret;
    // An empty login skips the query and is then handled as an unknown one.
    const bool known =
        !login.isEmpty() &&
        readSecret(db, "SELECT HASH_SENHA, ATIVO FROM VORKA.USUARIO_BANCO WHERE LOGIN = ?1", login,
                   secret);
    PasswordCheck check = PasswordCheck::Wrong;
    if (known)
        check = checkPassword(password, secret.hash);
    else  // an unknown login costs the same hashing work, so timing does not tell logins apart
        spendCheckingWork(password, HashCost::standard());
    // `check` is still Wrong for an unknown login. An inactive login is refused only after its
    // password was hashed and with the same message, so the answer does not reveal which condition
    // failed.
    if (check == PasswordCheck::Wrong || !secret.active)
        throw db::Error(QStringLiteral("ORA-01017: invalid username/password; logon denied"),
                        kLogonDenied);
    if (check == PasswordCheck::Outdated)
        upgradeSecret(db,
                      "UPDATE VORKA.USUARIO_BANCO SET HASH_SENHA = ?2 "
                      "WHERE LOGIN = ?1 AND HASH_SENHA = ?3",
                      login, password, secret.hash);
}

void enableRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                const QString& password) {
    const QString name = role.trimmed().toUpper();
    StoredSecret secret;
    // The query supplies a constant S because readSecret expects a second column; roles have no
    // active flag of their own here.
    if (!readSecret(db, "SELECT HASH_SENHA, 'S' FROM VORKA.PAPEL_BANCO WHERE PAPEL = ?1", name,
                    secret))
        throw db::Error(QStringLiteral("ORA-01919: role '%1' does not exist").arg(name), 1919);
    const PasswordCheck check = checkPassword(password, secret.hash);
    if (check == PasswordCheck::Wrong)
        throw db::Error(
            QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(name), 1979);
    if (check == PasswordCheck::Outdated)
        upgradeSecret(
            db, "UPDATE VORKA.PAPEL_BANCO SET HASH_SENHA = ?2 WHERE PAPEL = ?1 AND HASH_SENHA = ?3",
            name, password, secret.hash);
    // Set last, so an exception from the lookup, the check or the upgrade leaves the session
    // without the role it asked for.
    state.roleEnabled = true;
}

void storeLoginPassword(sqlite3* db, const QString& login, const QString& password,
                        const HashCost& cost) {
    // The S applies only to a new row. On a conflict just the hash is replaced, which is how an
    // inactive login keeps its state.
    storeSecret(db,
                "INSERT INTO VORKA.USUARIO_BANCO (LOGIN, HASH_SENHA, ATIVO) VALUES (?1, ?2, 'S') "
                "ON CONFLICT (LOGIN) DO UPDATE SET HASH_SENHA = excluded.HASH_SENHA",
                login.trimmed().toUpper(), password, cost);
}

void storeRolePassword(sqlite3* db, const QString& role, const QString& password,
                       const HashCost& cost) {
    storeSecret(db,
                "INSERT INTO VORKA.PAPEL_BANCO (PAPEL, HASH_SENHA) VALUES (?1, ?2) "
                "ON CONFLICT (PAPEL) DO UPDATE SET HASH_SENHA = excluded.HASH_SENHA",
                role.trimmed().toUpper(), password, cost);
}

// Inactive logins count as existing too, since only the presence of the row is reported.
bool storedLoginExists(sqlite3* db, const QString& login) {
    StoredSecret secret;
    return readSecret(db, "SELECT HASH_SENHA, ATIVO FROM VORKA.USUARIO_BANCO WHERE LOGIN = ?1",
                      login.trimmed().toUpper(), secret);
}

}  // namespace server
