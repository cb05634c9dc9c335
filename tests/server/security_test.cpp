// Logins and role passwords: hash strings checked on connect; refusals never show a password;
// records of older servers (PBKDF2) still accepted and replaced by Argon2id strings.
#include <sqlite3.h>

#include "password_hash.h"
#include "server/admin.h"
#include "server/server_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

using ServerSecurity = ServerTest;
// Tests on this fixture run once per kind of server. Those that open the server's files directly
// use ServerSecurity or a plain TEST instead.
class ServerLogins : public OnBothServers<ServerTest> {};
using server::PasswordCheck;

// RFC 6070-style PBKDF2-HMAC-SHA256 vectors ("password", salt "salt") as an older server stored
// them: iterations, hex salt, hex hash.
const QByteArray kPbkdf2Password4096 =
    "$pbkdf2-sha256$4096$73616c74$c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a";
// Both records hold the same password and salt and differ in iterations, 4096 and 2, which shows
// that the count is read from the record. The same salts and hashes appear again in kOlderServer,
// split into columns, as the logins ANTIGO and OUTRO.
const QByteArray kPbkdf2Password2 =
    "$pbkdf2-sha256$2$73616c74$ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43";

// The check has three answers: Right, Wrong, and Outdated for a password that matches a record in
// the older form. A record that cannot be read must give Wrong, not an exception or a long
// computation.
TEST(ServerPasswordHash, ChecksEachStoredForm) {
    // The lowest cost keeps the many checks below quick. The altered records further down are also
    // cut from this string, so they rely on its exact parameters.
    const QByteArray argon =
        server::hashPassword(QStringLiteral("Açaí 123"), server::HashCost::lowest());
    EXPECT_TRUE(argon.startsWith("$argon2id$")) << argon.constData();
    // A fresh salt each time.
    EXPECT_NE(argon, server::hashPassword(QStringLiteral("Açaí 123"), server::HashCost::lowest()));

    // Most refused records are a good one changed in a single place, so a wrong answer points at
    // one rule. A replacement that finds nothing leaves the record good: should the lowest cost no
    // longer write m=8, those cases would fail by answering Right. The pair with costs 8 and 9
    // stands on either side of the limit, four times the standard two passes.
    struct Case {
        const char* password;
        QByteArray stored;
        PasswordCheck expected;
    } cases[] = {
        {"Açaí 123", argon, PasswordCheck::Right},
        {"açaí 123", argon, PasswordCheck::Wrong},
        {"", argon, PasswordCheck::Wrong},
        {"password", kPbkdf2Password4096, PasswordCheck::Outdated},
        {"password", kPbkdf2Password2, PasswordCheck::Outdated},
        {"Password", kPbkdf2Password4096, PasswordCheck::Wrong},
        // damaged or foreign records never match
        {"password", kPbkdf2Password4096.left(kPbkdf2Password4096.size() - 2),
         PasswordCheck::Wrong},
        {"password", QByteArray(kPbkdf2Password4096).replace("$4096$", "$4097$"),
         PasswordCheck::Wrong},
        {"password", QByteArray(kPbkdf2Password4096).replace("$4096$", "$0$"),
         PasswordCheck::Wrong},
        {"password", QByteArray(kPbkdf2Password4096).replace("$4096$", "$999999999$"),
         PasswordCheck::Wrong},  // more work than any real record: refused, not run
        {"password", QByteArray(kPbkdf2Password4096).replace("73616c74", "zz"),
         PasswordCheck::Wrong},
        {"Açaí 123", argon.left(argon.size() - 4), PasswordCheck::Wrong},
        {"Açaí 123", argon + QByteArray(200, 'A'), PasswordCheck::Wrong},
        {"Açaí 123", QByteArray(argon).replace("$argon2id$", "$argon2i$"), PasswordCheck::Wrong},
        {"", "", PasswordCheck::Wrong},
        {"x", "$2b$10$abcdefghijklmnopqrstuv", PasswordCheck::Wrong},
        // Argon2id costs beyond four times the server's own are refused, not run: t=200 made
        // every login take 5 s, m=2097152 took 2 GiB.
        {"Açaí 123", server::hashPassword(QStringLiteral("Açaí 123"), {8, 8192}),
         PasswordCheck::Right},
        {"Açaí 123", server::hashPassword(QStringLiteral("Açaí 123"), {9, 8192}),
         PasswordCheck::Wrong},
        {"Açaí 123", QByteArray(argon).replace("$m=8,", "$m=2097152,"), PasswordCheck::Wrong},
        {"Açaí 123", QByteArray(argon).replace(",p=1$", ",p=5$"), PasswordCheck::Wrong},
        {"Açaí 123", QByteArray(argon).replace("$v=19$", "$v=16$"), PasswordCheck::Wrong},
        {"Açaí 123", QByteArray(argon).replace("$m=8,", "$m=+8,"), PasswordCheck::Wrong},
    };
    // The trace prints the stored record, which is what tells the cases apart, as many share one
    // password.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(server::checkPassword(QString::fromUtf8(c.password), c.stored), c.expected);
    }
}

// Argon2 writes its costs into the string, memory in KiB as m and passes as t, so the text shows
// which cost was used: 65536 KiB, or 64 MiB, and two passes for the standard one.
TEST(ServerPasswordHash, CostComesFromTheCaller) {
    const QByteArray low = server::hashPassword(QStringLiteral("x"), server::HashCost::lowest());
    const QByteArray standard =
        server::hashPassword(QStringLiteral("x"), server::HashCost::standard());
    EXPECT_TRUE(low.contains("$m=8,t=1,")) << low.constData();
    EXPECT_TRUE(standard.contains("$m=65536,t=2,")) << standard.constData();
    // Costs of zero raise an error; they are not rounded up to something usable.
    EXPECT_THROW(server::hashPassword(QStringLiteral("x"), {0, 0}), db::Error);
}

// An unknown login, a wrong password and an empty one must all be refused with the same ORA-01017,
// so the code does not tell which part was wrong.
TEST_P(ServerLogins, LoginsAreChecked) {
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
                // Reached only if open() returned. ADD_FAILURE records the failure without
                // throwing, so the remaining cases still run.
                ADD_FAILURE() << "login accepted";
            } catch (const db::Error& error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("ORA-01017"))) << error.what();
                // The guard is needed because every string contains the empty string: without it,
                // the cases with no password would fail whatever the message said.
                if (!c.password.isEmpty()) {
                    EXPECT_FALSE(error.message().contains(c.password));
                }
            }
        }
        // Runs after refused logins too, so close() is also called on a database that never
        // opened.
        other.close();
    }
}

TEST_F(ServerSecurity, OnlyArgon2idStringsAreStored) {
    // Logins may not read these tables: the administrator does.
    for (const QString& table :
         {QStringLiteral("VORKA.USUARIO_BANCO"), QStringLiteral("VORKA.PAPEL_BANCO")}) {
        SCOPED_TRACE(table.toStdString());
        // Exactly one record per table, so the single value read next speaks for the whole table.
        ASSERT_EQ(administratorScalar("SELECT COUNT(*) FROM " + table).toLongLong(), 1);
        const QString hash = administratorScalar("SELECT HASH_SENHA FROM " + table).toString();
        EXPECT_TRUE(hash.startsWith("$argon2id$"));
        // Looks for both secrets in both tables, which also catches a login's password stored with
        // the role or the other way round.
        for (const char* secret : {kPassword, kRolePassword})
            EXPECT_FALSE(hash.contains(QLatin1String(secret)));
    }
    // Changing a password keeps a login inactive.
    administratorExec("UPDATE VORKA.USUARIO_BANCO SET ATIVO = 'N'");
    {
        // The inner block ends the life of this direct connection before the administrator reads
        // the table again.
        server::ServerFiles files(directory());
        server::setLoginPassword(files.handle(), kUser, QStringLiteral("outra"),
                                 server::HashCost::lowest());
    }
    EXPECT_EQ(administratorScalar("SELECT ATIVO FROM VORKA.USUARIO_BANCO").toString(),
              QStringLiteral("N"));
}

// The two tables of logins and the keyed tables as servers made them before hash strings and
// sequence-assigned keys, with a few rows.
constexpr const char* kOlderServer = R"sql(
CREATE TABLE VORKA.USUARIO_BANCO (
    LOGIN VARCHAR2(30) NOT NULL PRIMARY KEY, SALT VARCHAR2(64) NOT NULL,
    HASH VARCHAR2(64) NOT NULL, ITERACOES NUMBER NOT NULL, ATIVO VARCHAR2(1) DEFAULT 'S' NOT NULL);
CREATE TABLE VORKA.PAPEL_BANCO (
    PAPEL VARCHAR2(30) NOT NULL PRIMARY KEY, SALT VARCHAR2(64) NOT NULL,
    HASH VARCHAR2(64) NOT NULL, ITERACOES NUMBER NOT NULL);
INSERT INTO VORKA.USUARIO_BANCO VALUES
    ('ANTIGO', '73616c74', 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a', 4096, 'S'),
    ('OUTRO', '73616c74', 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43', 2, 'S');
INSERT INTO VORKA.PAPEL_BANCO VALUES
    ('VORKA_USER', '73616c74', '120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b', 1);
CREATE TABLE VORKA_PEC.ITEM_RECEBIMENTO_GADO (
    ID_ITEM_RECEBIMENTO_GADO NUMBER NOT NULL PRIMARY KEY, ID_RECEBIMENTO_GADO NUMBER NOT NULL,
    ID_ESPECIE_GADO NUMBER NOT NULL, QUANTIDADE NUMBER NOT NULL, PESO_MEDIO NUMBER);
CREATE INDEX VORKA_PEC.IX_ITEM_RECEBIMENTO_GADO_RECEBIMENTO
    ON ITEM_RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE);
INSERT INTO VORKA_PEC.ITEM_RECEBIMENTO_GADO VALUES (7, 1, 1, 20, 450.5), (9, 1, 2, 3, NULL);
CREATE TABLE VORKA_VEN.CONTA_CORRENTE_ENTIDADE (
    ID_CONTA_CORRENTE NUMBER NOT NULL PRIMARY KEY, ID_ENTIDADE NUMBER NOT NULL,
    CODIGO_EMPRESA NUMBER, DATA DATE NOT NULL, TIPO VARCHAR2(2) NOT NULL,
    ORIGEM VARCHAR2(1) NOT NULL, SEQUENCIAL_ESPECIE_COMISSAO NUMBER, VALOR NUMBER NOT NULL,
    OBSERVACAO CLOB);
INSERT INTO VORKA_VEN.CONTA_CORRENTE_ENTIDADE VALUES
    (41, 5, 1, '2025-03-02 00:00:00', 'FG', 'M', 3, 125.5, 'frete');
PRAGMA VORKA.user_version = 1; PRAGMA VORKA_FIS.user_version = 1;
PRAGMA VORKA_VEN.user_version = 1; PRAGMA VORKA_PEC.user_version = 1;
PRAGMA VORKA_FIN.user_version = 1; PRAGMA VORKA_FRO.user_version = 1;
)sql";

// Every stored password hash of the server in `directory`, read from its files.
QStringList storedHashes(const QString& directory) {
    // Declared before the statement and so destroyed after it: a statement must be finalized
    // before its connection closes. The query needs the column HASH_SENHA, which kOlderServer does
    // not have, so it works only once the tables have their new layout.
    server::ServerFiles files(directory);
    QStringList hashes;
    db::sqlite::StatementPtr statement;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value. UNION ALL keeps equal hashes apart, so the length of the list is the number of
    // records.
    EXPECT_EQ(db::sqlite::prepareStatement(files.handle(),
                                           "SELECT HASH_SENHA FROM VORKA.USUARIO_BANCO UNION ALL "
                                           "SELECT HASH_SENHA FROM VORKA.PAPEL_BANCO",
                                           -1, 0, statement),
              SQLITE_OK)
        << sqlite3_errmsg(files.handle());
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        hashes << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    // Logins come from one half of the query and roles from the other, without a label; callers
    // can rely on the count and the content, not on which is which.
    return hashes;
}

// Builds a server in the old layout and then only uses it: a refused login, the right passwords,
// an insert and some reads. The files are inspected in between and at the end. The order matters,
// because each successful use changes what is stored.
TEST(ServerUpgrade, OlderServerAcceptsItsLoginsAndKeepsArgon2idStringsOnly) {
    QTemporaryDir dir;
    {
        // The script creates tables in VORKA, VORKA_PEC and VORKA_VEN and sets the version of six
        // schemas, so this one handle must reach all of them. The block ends before the first
        // login, which then opens the files afresh.
        server::ServerFiles files(dir.path(), true);
        ASSERT_EQ(sqlite3_exec(files.handle(), kOlderServer, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(files.handle());
    }
    // Returns an open database or throws db::Error when refused. The alias is a parameter because
    // queries find their database by it, and one login below happens while another is still open.
    auto connect = [&](const QString& user, const QString& password,
                       const QString& alias = QStringLiteral("Older_Server")) {
        auto database = std::make_unique<db::Database>(alias);
        database->setParams(db::ParamList(
            {"SERVER NAME=" + dir.path(), "USER NAME=" + user, "PASSWORD=" + password}));
        database->open();
        return database;
    };
    // A refused login leaves its record as it was.
    EXPECT_THROW(connect("ANTIGO", "wrong"), db::Error);
    // The old columns 4096, salt and hash are now one string, equal to the constant above. The
    // layout has changed, but the password itself has not been hashed anew, since a wrong password
    // gives nothing to hash.
    EXPECT_TRUE(storedHashes(dir.path()).contains(QString::fromLatin1(kPbkdf2Password4096)));

    {
        // Lower case on purpose: the record says ANTIGO. This login, the role below and OUTRO must
        // each be used once with the right password inside this block, for only then can their
        // records become Argon2id strings.
        auto database = connect("antigo", "password");
        db::Query role;
        role.setDatabaseName(QStringLiteral("Older_Server"));
        role.setSql({"SET ROLE VORKA_USER IDENTIFIED BY password"});
        EXPECT_NO_THROW(role.execSQL());
        connect("OUTRO", "password", "Other_Login")->close();

        // Rows of the rebuilt tables are kept; a key left out continues after the highest.
        {
            // The keyed tables are written through an administrator's handle. The database object
            // is attached to a handle opened by the session, so it is detached first and the
            // session closes the handle afterwards.
            db::Session& session = db::Session::defaultSession();
            const db::Handle handle = session.openAdministrator(dir.path());
            db::Database administrator(QStringLiteral("Older_Server_Administrator"));
            administrator.attach(handle);
            db::Query insert;
            insert.setDatabaseName(administrator.alias());
            // Leaves out the key column. The old rows have 7 and 9, so the new one must get 10;
            // starting again from 1 would in time collide with kept rows.
            insert.setSql(
                {"INSERT INTO VORKA_PEC.ITEM_RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, "
                 "ID_ESPECIE_GADO, QUANTIDADE) VALUES (2, 1, 10)"});
            insert.execSQL();
            administrator.detach();
            session.close(handle);
        }
        db::Query items;
        items.setDatabaseName(QStringLiteral("Older_Server"));
        items.setSql(
            {"SELECT ID_ITEM_RECEBIMENTO_GADO I, QUANTIDADE Q, PESO_MEDIO P FROM "
             "VORKA_PEC.ITEM_RECEBIMENTO_GADO ORDER BY 1"});
        items.open();
        const auto found = rows(items);
        // Two old rows and the new one, sorted by key as 7, 9 and 10. The checks below index into
        // this list, hence the fatal assertion.
        ASSERT_EQ(found.size(), 3u);
        EXPECT_EQ(found[0].value("I").toLongLong(), 7);
        // An exact comparison is fine here, since 450.5 has an exact binary form.
        EXPECT_EQ(found[0].value("P").toDouble(), 450.5);
        EXPECT_EQ(found[2].value("I").toLongLong(), 10);
        items.close();
        // The second keyed table holds a CLOB, so this shows that long text survives the
        // rebuilding as well.
        items.setSql(
            {"SELECT OBSERVACAO FROM VORKA_VEN.CONTA_CORRENTE_ENTIDADE "
             "WHERE ID_CONTA_CORRENTE = 41"});
        items.open();
        EXPECT_EQ(items.field(0).asString(), QStringLiteral("frete"));
        items.close();
        database->close();
    }

    const QStringList hashes = storedHashes(dir.path());
    // Two logins and one role. A smaller number would mean that a record was lost, which the loop
    // over the hashes could not notice.
    ASSERT_EQ(hashes.size(), 3);
    for (const QString& hash : hashes)
        EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    // The upgraded records keep working, and the old ones no longer would.
    EXPECT_NO_THROW(connect("ANTIGO", "password")->close());
    // Differs from the right password by one capital: the new record is as strict as the old one.
    EXPECT_THROW(connect("ANTIGO", "Password"), db::Error);

    server::ServerFiles files(dir.path());
    EXPECT_EQ(sqlite3_exec(files.handle(), "SELECT SALT FROM VORKA.USUARIO_BANCO", nullptr, nullptr,
                           nullptr),
              SQLITE_ERROR);  // the old columns are gone
    // SQLite drops a table's indexes together with the table, so a rebuilt table has this one only
    // if it was created again.
    db::sqlite::StatementPtr index;
    ASSERT_EQ(db::sqlite::prepareStatement(files.handle(),
                                           "SELECT COUNT(*) FROM VORKA_PEC.sqlite_master WHERE "
                                           "name = 'IX_ITEM_RECEBIMENTO_GADO_RECEBIMENTO'",
                                           -1, 0, index),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(index.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(index.get(), 0), 1);
}

// Parameterised cases run only when instantiated. This covers the TEST_P case above; the TEST and
// TEST_F cases need nothing of the kind.
SERVERTEST_ON_BOTH_SERVERS(ServerLogins);

}  // namespace
}  // namespace servertest
