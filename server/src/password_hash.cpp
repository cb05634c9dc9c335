#include "password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <QList>

#include "db/db.h"

namespace server {
namespace {

constexpr char kArgon2idPrefix[] = "$argon2id$";
constexpr char kPbkdf2Prefix[] = "$pbkdf2-sha256$";
constexpr int kPbkdf2Length = 32;
// A record asking for more work than this is refused rather than run: older servers used
// 50,000, and a row edited by hand must not stall a login.
constexpr int kMaxPbkdf2Iterations = 10'000'000;

// Argon2id strings are checked only at costs near the one this server writes
// (HashCost::standard(): t=2, m=64 MiB, p=1): a row edited to t=200 made every login take 5 s,
// and m=2097152 took 2 GiB. Four times the standard cost leaves room for a stronger setting.
constexpr unsigned long long kCostFactor = 4;
constexpr unsigned long long kMaxArgon2Passes = kCostFactor * crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr unsigned long long kMaxArgon2KiB =
    kCostFactor * crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
constexpr unsigned long long kMaxArgon2Lanes = kCostFactor;

// Whether an Argon2id string's parameters ("$argon2id$v=19$m=65536,t=2,p=1$...") are well
// formed and within the bounds above.
bool argon2CostWithinBounds(const QByteArray& stored) {
    const QList<QByteArray> fields = stored.split('$');
    // "", "argon2id", "v=19", "m=..,t=..,p=..", salt, hash
    if (fields.size() != 6 || fields[2] != "v=19") return false;
    const QList<QByteArray> costs = fields[3].split(',');
    if (costs.size() != 3) return false;
    const char* names[] = {"m=", "t=", "p="};
    const unsigned long long bounds[] = {kMaxArgon2KiB, kMaxArgon2Passes, kMaxArgon2Lanes};
    for (int i = 0; i < 3; ++i) {
        if (!costs[i].startsWith(names[i])) return false;
        const QByteArray digits = costs[i].mid(2);
        bool ok = false;
        const unsigned long long value = digits.toULongLong(&ok);
        if (!ok || digits.isEmpty() || digits.size() > 12 || value < 1 || value > bounds[i])
            return false;
    }
    return true;
}

void initialiseLibrary() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw db::Error(QStringLiteral("The password hashing library failed to start"));
}

// The password's UTF-8 bytes, wiped when the check is over.
class PasswordBytes {
public:
    explicit PasswordBytes(const QString& password) : bytes_(password.toUtf8()) {}
    ~PasswordBytes() { sodium_memzero(bytes_.data(), std::size_t(bytes_.size())); }
    PasswordBytes(const PasswordBytes&) = delete;
    PasswordBytes& operator=(const PasswordBytes&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};

bool pbkdf2Matches(const PasswordBytes& password, const QByteArray& stored) {
    const QList<QByteArray> parts = stored.mid(qsizetype(sizeof kPbkdf2Prefix) - 1).split('$');
    if (parts.size() != 3) return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    const QByteArray salt = QByteArray::fromHex(parts[1]);
    const QByteArray expected = QByteArray::fromHex(parts[2]);
    if (!ok || iterations < 1 || iterations > kMaxPbkdf2Iterations || salt.isEmpty() ||
        expected.size() != kPbkdf2Length)
        return false;
    unsigned char derived[kPbkdf2Length];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kPbkdf2Length, derived) != 1)
        return false;
    const bool same = CRYPTO_memcmp(derived, expected.constData(), kPbkdf2Length) == 0;
    sodium_memzero(derived, sizeof derived);
    return same;
}

}  // namespace

HashCost HashCost::standard() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::lowest() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

QByteArray hashPassword(const QString& password, const HashCost& cost) {
    initialiseLibrary();
    const PasswordBytes bytes(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.data(), bytes.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw db::Error(QStringLiteral("The password could not be hashed (out of memory?)"));
    return QByteArray(out);
}

PasswordCheck checkPassword(const QString& password, const QByteArray& stored) {
    initialiseLibrary();
    const PasswordBytes bytes(password);
    if (stored.startsWith(kArgon2idPrefix)) {
        // The library reads a NUL-terminated string shorter than its buffer.
        if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) || stored.contains('\0'))
            return PasswordCheck::Wrong;
        if (!argon2CostWithinBounds(stored)) {
            // Refused as a wrong password, at the cost of a check of this server's own.
            spendCheckingWork(password, HashCost::standard());
            return PasswordCheck::Wrong;
        }
        return crypto_pwhash_str_verify(stored.constData(), bytes.data(), bytes.size()) == 0
                   ? PasswordCheck::Right
                   : PasswordCheck::Wrong;
    }
    if (stored.startsWith(kPbkdf2Prefix))
        return pbkdf2Matches(bytes, stored) ? PasswordCheck::Outdated : PasswordCheck::Wrong;
    return PasswordCheck::Wrong;
}

void spendCheckingWork(const QString& password, const HashCost& cost) {
    initialiseLibrary();
    const PasswordBytes bytes(password);
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    unsigned char out[32];
    // The result is thrown away; only the work counts.
    const int done = crypto_pwhash(out, sizeof out, bytes.data(), bytes.size(), salt, cost.opsLimit,
                                   cost.memLimit, crypto_pwhash_ALG_ARGON2ID13);
    static_cast<void>(done);
}

}  // namespace server
