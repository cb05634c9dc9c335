// Logins and role passwords: salted hashes, checked on connect; refusals never show a password.
#include "password_hash.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using ServerSecurity = ServerTest;

TEST(ServerPasswordHash, Pbkdf2HmacSha256KnownVectors) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        const char* derived;
    } cases[] = {
        {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::pbkdf2Sha256(c.password, c.salt, c.iterations).toHex(),
                  QByteArray(c.derived))
            << c.iterations;
}

TEST(ServerPasswordHash, VerifiesOnlyTheSamePassword) {
    const server::PasswordHash stored = server::hashPassword(QStringLiteral("Açaí 123"), 10);
    const server::PasswordHash again = server::hashPassword(QStringLiteral("Açaí 123"), 10);
    EXPECT_NE(stored.salt, again.salt);  // fresh salt each time
    EXPECT_NE(stored.hash, again.hash);
    EXPECT_TRUE(server::verifyPassword(QStringLiteral("Açaí 123"), stored));
    EXPECT_FALSE(server::verifyPassword(QStringLiteral("açaí 123"), stored));
    EXPECT_FALSE(server::verifyPassword(QString(), stored));
    EXPECT_FALSE(server::constantTimeEquals("abc", "abcd"));
    EXPECT_TRUE(server::constantTimeEquals("abc", "abc"));
}

TEST_F(ServerSecurity, LoginsAreChecked) {
    struct Case {
        QString user, password;
        bool accepted;
    } cases[] = {
        {kUser, kPassword, true},       {"teste", kPassword, true},  // logins ignore letter case
        {kUser, "senha errada", false}, {kUser, "", false},
        {"NINGUEM", kPassword, false},  {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + " / " + c.password.toStdString());
        db::Database other(QStringLiteral("Login_Test"));
        other.setParams(connectionParams(c.user, c.password));
        if (c.accepted) {
            EXPECT_NO_THROW(other.open());
        } else {
            try {
                other.open();
                ADD_FAILURE() << "login accepted";
            } catch (const db::Error& error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("ORA-01017"))) << error.what();
                if (!c.password.isEmpty()) {
                    EXPECT_FALSE(error.message().contains(c.password));
                }
            }
        }
        other.close();
    }
}

TEST_F(ServerSecurity, OnlyHashesAreStored) {
    auto query = open({"SELECT LOGIN, SALT, HASH, ITERACOES FROM VORKA.USUARIO_BANCO"});
    ASSERT_FALSE(query->eof());
    EXPECT_EQ(query->fieldByName(QStringLiteral("LOGIN")).asString(), QStringLiteral("TESTE"));
    EXPECT_EQ(query->fieldByName(QStringLiteral("HASH")).asString().size(), 64);
    auto role = open({"SELECT PAPEL, HASH FROM VORKA.PAPEL_BANCO"});
    ASSERT_FALSE(role->eof());
    EXPECT_EQ(role->fieldByName(QStringLiteral("PAPEL")).asString(), QStringLiteral("VORKA_USER"));
    for (const QString& table :
         {QStringLiteral("VORKA.USUARIO_BANCO"), QStringLiteral("VORKA.PAPEL_BANCO")}) {
        auto all = open({"SELECT * FROM " + table});
        for (const auto& row : rows(*all))
            for (const QVariant& value : row) {
                EXPECT_FALSE(value.toString().contains(QLatin1String(kPassword)));
                EXPECT_FALSE(value.toString().contains(QLatin1String(kRolePassword)));
            }
    }
}

}  // namespace
}  // namespace servertest
