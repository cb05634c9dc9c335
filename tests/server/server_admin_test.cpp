// Server administration in process: creating a server in one step, checking its files, keys
// the server assigns, and the server clock.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "server/admin.h"
#include "server/server_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

// Same three values as the fixture's SetUp uses, so a server created here accepts kUser with
// kPassword, and enableRole can switch on the role with kRolePassword.
const server::Credentials kCredentials{kUser, kPassword, kRolePassword};

// Overwrites the file's pages after the first with garbage; its header stays readable.
void damagePages(const QString& path) {
    // An ASSERT in a helper only returns from the helper: the calling test is marked failed but
    // runs on with the file as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // With 4096 bytes or fewer there would be nothing to overwrite. A file of 12288 bytes gets
    // 8192 bytes of garbage from offset 4096 on, and its length stays the same.
    ASSERT_GT(size, 4096);
    file.seek(4096);
    file.write(QByteArray(int(size - 4096), '\x5a'));
}

// Hidden is needed because staging directories start with a dot; without it a leftover would go
// unseen. An empty directory gives an empty list, since "." and ".." are left out.
QStringList entries(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ServerCreate, BuildsBesideAndMovesIntoPlace) {
    QTemporaryDir parent;
    const QString target = parent.filePath("site/server");  // parents are created
    // Filled inside the callback because the staging directory can only be seen while createServer
    // is still running; it is checked after the call returns.
    QStringList seenWhileFilling;
    server::createServer(
        target, kCredentials,
        [&](const QString& staging) {
            seenWhileFilling = entries(parent.filePath("site"));
            // The target must not appear before the filling ends, so nobody can open a half-filled
            // server under its final name.
            EXPECT_FALSE(QFileInfo::exists(target));
            // Destroyed when the callback returns, so the test's use of the staged files ends
            // before createServer goes on to move them.
            server::ServerFiles files(staging);
            // This row is read back through the engine at the end of the test, which shows that
            // the filled files are the ones that reached the target.
            EXPECT_EQ(sqlite3_exec(files.handle(),
                                   "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, "
                                   "RAZAO_SOCIAL) VALUES (1, 'A')",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        },
        server::HashCost::lowest());
    // An ASSERT, not an EXPECT, because the next line indexes the first element.
    ASSERT_EQ(seenWhileFilling.size(), 1);
    // The staging name is built from the target's last path component: "server" gives
    // ".server.partial-" and a suffix. Later runs recognise their own leftovers by it.
    EXPECT_TRUE(seenWhileFilling[0].startsWith(".server.partial-"));
    EXPECT_EQ(entries(parent.filePath("site")), QStringList{"server"});  // nothing left beside
    // Each schema file with its write-ahead log and the log's index, kept for reading on a
    // full disk.
    QStringList expected;
    // Three names for each schema, for example vorka_fis.db, vorka_fis.db-shm and
    // vorka_fis.db-wal. An extra file in the target fails the comparison as much as a missing one.
    for (const QString& schema : server::schemaNames())
        for (const char* suffix : {".db", ".db-shm", ".db-wal"})
            expected << schema.toLower() + QLatin1String(suffix);
    expected.sort();
    QStringList found = entries(target);
    found.sort();
    EXPECT_EQ(found, expected);
    for (const QString& file : entries(target)) {
        // The mask 0777 drops the file type bits from st_mode and leaves the permissions. 0600
        // means that only the owner may read and write, for the log files as well as the
        // databases.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(target).filePath(file)).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file.toStdString();
    }
    EXPECT_TRUE(server::checkServer(target).isEmpty());

    // The created server must also work through the engine: log in, enable the role, then read the
    // row inserted during filling.
    db::Database database(QStringLiteral("Created_Server"));
    database.setParams(db::ParamList({"SERVER NAME=" + target, QStringLiteral("USER NAME=") + kUser,
                                      QStringLiteral("PASSWORD=") + kPassword}));
    ASSERT_NO_THROW(database.open());
    enableRole(database.alias());
    db::Query query;
    query.setDatabaseName(QStringLiteral("Created_Server"));
    query.setSql({"SELECT RAZAO_SOCIAL FROM VORKA_FIS.EMPRESA"});
    query.open();
    EXPECT_EQ(query.field(0).asString(), QStringLiteral("A"));
    query.close();
    database.close();
}

TEST(ServerCreate, RefusesAnOccupiedDirectoryAndNamesDamage) {
    QTemporaryDir parent;
    const QString whole = parent.filePath("whole");
    // The empty callback means that nothing is filled in; the server holds just what createServer
    // itself puts there.
    server::createServer(whole, kCredentials, {}, server::HashCost::lowest());
    const QString other = parent.filePath("other");
    QDir().mkpath(other);
    // The temporary QFile creates the file on open and closes it at the end of the statement,
    // leaving an empty notes.txt that makes the directory occupied.
    QFile(other + "/notes.txt").open(QIODevice::WriteOnly);

    // Returns the error message, or an empty string if createServer succeeds, so an unexpected
    // success fails the contains checks below.
    auto refusal = [](const QString& directory) {
        return errorMessageOf(
            [&] { server::createServer(directory, kCredentials, {}, server::HashCost::lowest()); });
    };
    EXPECT_TRUE(refusal(whole).contains("already holds a server")) << refusal(whole).toStdString();
    EXPECT_TRUE(refusal(other).contains("is not empty"));
    // The same directory was refused a moment ago as holding a server; with one file damaged the
    // refusal must name that file instead, and not an intact one.
    damagePages(whole + "/vorka_pec.db");
    const QString damaged = refusal(whole);
    EXPECT_TRUE(damaged.contains("damaged")) << damaged.toStdString();
    EXPECT_TRUE(damaged.contains("vorka_pec.db")) << damaged.toStdString();
    EXPECT_FALSE(damaged.contains("vorka_fis.db")) << damaged.toStdString();
    // A refusal leaves the foreign directory as it was, with no staging or schema files added.
    EXPECT_EQ(entries(other), QStringList{"notes.txt"});
}

TEST(ServerCreate, AFailureOrAnAbandonedRunLeavesNoServer) {
    QTemporaryDir parent;
    const QString target = parent.filePath("server");
    // The callback's exception must reach the caller with its own type, and the staging directory
    // must be gone by then, which the check on the parent directory shows.
    EXPECT_THROW(server::createServer(
                     target, kCredentials,
                     [](const QString&) { throw std::runtime_error("generation failed"); },
                     server::HashCost::lowest()),
                 std::runtime_error);
    EXPECT_TRUE(entries(parent.path()).isEmpty());

    // Staging directories of earlier runs: one whose process is gone (a killed run) is removed,
    // one whose process lives is left alone.
    auto stage = [&](const QString& name, qint64 pid) {
        QDir().mkpath(parent.filePath(name));
        // Holds the owning process id as decimal text. The file is closed when the lambda returns,
        // so the id is on disk before createServer looks at it.
        QFile owner(parent.filePath(name + "/.owner-pid"));
        ASSERT_TRUE(owner.open(QIODevice::WriteOnly));
        owner.write(QByteArray::number(pid));
    };
    const qint64 noProcess = 4194305;  // above the kernel's highest process id
    stage(".server.partial-dead01", noProcess);
    stage(".server.partial-alive", qint64(::getpid()));
    stage(".other.partial-dead03", noProcess);  // another target's
    server::createServer(target, kCredentials, {}, server::HashCost::lowest());
    // Sorted because the expected list is in code point order, where the dot comes before letters.
    // Of the three staged directories only dead01 is gone: same target name and no living process.
    QStringList left = entries(parent.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{".other.partial-dead03", ".server.partial-alive", "server"}));
}

TEST(ServerCheck, ReportsEveryDamagedOrMissingFile) {
    QTemporaryDir dir;
    // Here the target already exists but is empty, which createServer accepts, unlike the occupied
    // directories above.
    server::createServer(dir.path(), kCredentials, {}, server::HashCost::lowest());
    EXPECT_TRUE(server::checkServer(dir.path()).isEmpty());

    damagePages(dir.filePath("vorka_fis.db"));
    QFile::remove(dir.filePath("vorka_fro.db"));
    QFile(dir.filePath("vorka_fin.db")).resize(0);  // what a killed creation could leave
    QFile garbage(dir.filePath("vorka_ven.db"));
    // WriteOnly truncates the file, so the garbage replaces the header too. damagePages keeps the
    // header, which is why the two files stand for different kinds of damage.
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, '\x5a'));
    // Closing flushes the buffered bytes; checkServer would otherwise read a file that is still
    // empty.
    garbage.close();

    const QStringList problems = server::checkServer(dir.path());
    const QString all = problems.join('\n');
    for (const char* file : {"vorka_fis.db", "vorka_fro.db: missing", "vorka_fin.db: holds no",
                             "vorka_ven.db: file is not a database"})
        EXPECT_TRUE(all.contains(file)) << file << "\n" << all.toStdString();
    // The colon matches the name as it begins a problem, so these two intact files must not be
    // reported.
    for (const char* whole : {"vorka.db", "vorka_pec.db"})
        EXPECT_FALSE(all.contains(QString(whole) + ":")) << all.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("vorka_fro.db")));  // nothing created
    // A directory that does not exist is a problem too; an empty list would mean a sound server.
    EXPECT_FALSE(server::checkServer(dir.filePath("absent")).isEmpty());
}

using ServerKeys = ServerTest;

// Traces one key sequence per table: 1, then an explicit 40, then 41, then 42 after 41 was
// deleted. ServerTest runs on the embedded server unless server() is overridden, so these cases
// cover that server alone.
TEST_F(ServerKeys, AssignedLikeASequenceWhenLeftOut) {
    struct Case {
        const char* table;
        const char* key;
        Binds columns;
    } cases[] = {
        {"VORKA_PEC.ITEM_RECEBIMENTO_GADO",
         "ID_ITEM_RECEBIMENTO_GADO",
         {{"ID_RECEBIMENTO_GADO", 1}, {"ID_ESPECIE_GADO", 1}, {"QUANTIDADE", 10}}},
        {"VORKA_VEN.CONTA_CORRENTE_ENTIDADE",
         "ID_CONTA_CORRENTE",
         {{"ID_ENTIDADE", 5},
          {"DATA", QDate(2025, 3, 1)},
          {"TIPO", "FG"},
          {"ORIGEM", "M"},
          {"VALOR", 10.5}}},
        {"VORKA_FIS.NOTA_FISCAL", "ID_NOTA_FISCAL", {{"NUMERO_NOTA", 1234}}},
        {"VORKA_FIS.LOG_CONTABILIZACAO", "ID_LOG_CONTABILIZACAO", {{"USUARIO", kUser}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table), key = QString::fromLatin1(c.key);
        // Keys are the loader's business: the administrator loads and reads them.
        auto highest = [&] {
            // MAX over the key column shows the key just assigned, since a new key is expected
            // above the earlier ones.
            return administratorScalar("SELECT MAX(" + key + ") FROM " + table).toLongLong();
        };
        insert(table, c.columns);
        EXPECT_EQ(highest(), 1);
        // A copy, so that c.columns stays without a key for the inserts that follow.
        Binds withKey = c.columns;
        withKey.push_back({key, 40});  // a loader's own key is kept
        insert(table, withKey);
        insert(table, c.columns);
        EXPECT_EQ(highest(), 41);
        // As a sequence, a deleted highest key is not handed out again.
        administratorExec("DELETE FROM " + table + " WHERE " + key + " = 41");
        // Taking MAX plus one would give 41 again, because 40 is the highest key left. The
        // expected 42 shows that the last assigned key is remembered apart from the rows.
        insert(table, c.columns);
        EXPECT_EQ(highest(), 42);
        // Rows 1, 40 and 42 remain.
        EXPECT_EQ(administratorScalar("SELECT COUNT(*) FROM " + table).toLongLong(), 3);
    }
}

using ServerClock = ServerTest;

TEST_F(ServerClock, SysdateIsTheLocalClockMovedByTheServersOffset) {
    auto sysdateLead = [&] {
        // Taken one second early, so the lead is about 1 when the offset is 0, which leaves room
        // within the tolerance of 3 for rounding to whole seconds and a slow statement.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QDateTime sysdate = scalar("SELECT SYSDATE FROM DUAL").toDateTime();
        return before.secsTo(sysdate);
    };
    EXPECT_LE(std::abs(sysdateLead()), 3);
    {
        // Users create no tables in the schema files; the test does it beside the connection.
        server::ServerFiles files(directory());
        ASSERT_EQ(sqlite3_exec(files.handle(), "CREATE TABLE VORKA.T_CLOCK (D DATE)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    // 25980 seconds ahead, 259200 seconds back, then 0, which also shows that an offset can be
    // taken away again.
    for (const qint64 offset : {qint64(7 * 3600 + 13 * 60), qint64(-3 * 86400), qint64(0)}) {
        SCOPED_TRACE(offset);
        {
            // The scope ends the direct access to the files before the open connection runs its
            // next statement.
            server::ServerFiles files(directory());
            server::setClockOffset(files.handle(), offset);
            EXPECT_EQ(server::clockOffset(files.handle()), offset);
        }
        // An open connection sees the new offset at its next statement, as a server clock.
        EXPECT_LE(std::abs(sysdateLead() - offset), 3);
        // Anonymous blocks read the same clock (a table of the test's own, which the
        // administrator writes).
        administratorExec("DELETE VORKA.T_CLOCK");
        // The table was emptied just before, so the value read back is this round's and not one
        // stored under an earlier offset.
        administratorExec("BEGIN INSERT INTO VORKA.T_CLOCK VALUES (SYSDATE); END;");
        const QDateTime stored = administratorScalar("SELECT D FROM VORKA.T_CLOCK").toDateTime();
        EXPECT_LE(std::abs(QDateTime::currentDateTime().secsTo(stored) - offset), 3);
    }
}

TEST_F(ServerClock, OffsetIsBounded) {
    server::ServerFiles files(directory());
    // 3162240000 seconds. The LL suffix makes the product 64 bits wide; it would overflow a 32-bit
    // int.
    const qint64 century = 100LL * 366 * 86400;
    EXPECT_NO_THROW(server::setClockOffset(files.handle(), -century));
    EXPECT_THROW(server::setClockOffset(files.handle(), century + 1), db::Error);
    // The limit itself is accepted and one second more is refused; the refused call leaves the
    // earlier offset stored.
    EXPECT_EQ(server::clockOffset(files.handle()), -century);
    // A value written past the tool is an error at the next statement, not a wrong clock.
    ASSERT_EQ(sqlite3_exec(files.handle(),
                           "UPDATE VORKA.PARAMETRO_SERVIDOR SET VALOR = 'soon' WHERE NOME = "
                           "'DESLOCAMENTO_RELOGIO'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(scalar("SELECT SYSDATE FROM DUAL"), db::Error);
}

}  // namespace
}  // namespace servertest
