// Password hashes kept as one self-describing string per login or role. New hashes are
// Argon2id strings from libsodium; PBKDF2-HMAC-SHA256 records carried over from older servers
// ("$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>") are checked through OpenSSL until a
// successful check replaces them.
#pragma once

#include <QByteArray>
#include <QString>

#include "server/admin.h"

namespace server {

// A fresh Argon2id string ("$argon2id$v=19$m=...,t=...,p=1$<salt>$<hash>") of `password`.
// Throws db::Error when the library cannot hash (out of memory, cost out of its range).
QByteArray hashPassword(const QString& password, const HashCost& cost);

enum class PasswordCheck {
    Wrong,     // no match, or a stored string of no known form
    Right,     // matches an Argon2id string
    Outdated,  // matches a PBKDF2 record: store a new hash
};

PasswordCheck checkPassword(const QString& password, const QByteArray& stored);

// Does the work of checking a password hashed at `cost`, for a login that does not exist,
// so that timing does not tell logins apart.
void spendCheckingWork(const QString& password, const HashCost& cost);

}  // namespace server
