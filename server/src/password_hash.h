// Salted password hashes: PBKDF2-HMAC-SHA256, compared in constant time.
#pragma once

#include <QByteArray>
#include <QString>

namespace server {

struct PasswordHash {
    QByteArray salt;  // random bytes
    QByteArray hash;  // 32 bytes
    int iterations = 0;
};

// PBKDF2 (RFC 8018) with HMAC-SHA256, one 32-byte block.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

// A fresh random salt and the hash of `password` under it.
PasswordHash hashPassword(const QString& password, int iterations);

// True when `password` hashes to `stored`; the comparison takes the same time for any input.
bool verifyPassword(const QString& password, const PasswordHash& stored);

bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace server
