#include "password_hash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace server {

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    static const char kFirstBlock[4] = {0, 0, 0, 1};
    mac.addData(salt);
    mac.addData(kFirstBlock, sizeof kFirstBlock);
    QByteArray u = mac.result();
    QByteArray derived = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < derived.size(); ++j) derived[j] = char(derived[j] ^ u[j]);
    }
    return derived;
}

PasswordHash hashPassword(const QString& password, int iterations) {
    PasswordHash result;
    quint32 salt[4];
    QRandomGenerator::system()->fillRange(salt);
    result.salt = QByteArray(reinterpret_cast<const char*>(salt), sizeof salt);
    result.iterations = iterations;
    result.hash = pbkdf2Sha256(password.toUtf8(), result.salt, iterations);
    return result;
}

bool verifyPassword(const QString& password, const PasswordHash& stored) {
    if (stored.iterations < 1) return false;
    return constantTimeEquals(pbkdf2Sha256(password.toUtf8(), stored.salt, stored.iterations),
                              stored.hash);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace server
