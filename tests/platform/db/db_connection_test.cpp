// Opening a connection: a missing server is refused without creating anything, session tables
// stay private to their connection, and a writer waits for another one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <thread>

#include "db/driver.h"
#include "db/server_extension.h"
#include "db/sqlite_handles.h"
#include "test_server.h"

namespace {

using dbtest::errorOf;
using dbtest::ScratchServer;

// Every regular file below `directory` (names relative to it) with its content.
QMap<QString, QByteArray> filesUnder(const QString& directory) {
    QMap<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!std::filesystem::is_regular_file(QFile::encodeName(file.fileName()).toStdString()))
            continue;  // a FIFO would block the read
        files.insert(QDir(directory).relativeFilePath(file.fileName()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

sqlite3* nativeOf(db::Handle handle) {
    return static_cast<sqlite3*>(db::Session::defaultSession().connection(handle).nativeHandle());
}

// Another connection that has inserted row `id` in a transaction of its own, holding the
// write lock for 300 ms.
struct LockHolder {
    LockHolder(ScratchServer& server, int id)
        : handle(db::Session::defaultSession().open(server.params())) {
        sqlite3* raw = nativeOf(handle);
        const QByteArray sql = "BEGIN IMMEDIATE; INSERT INTO APP.MOVIMENTO(ID) VALUES (" +
                               QByteArray::number(id) + ")";
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        release = std::thread([raw] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    ~LockHolder() {
        if (release.joinable()) release.join();
        db::Session::defaultSession().close(handle);
    }
    db::Handle handle;
    std::thread release;
};

TEST(DbConnection, MissingServerOrSchemaFileIsRefusedAndNothingIsCreated) {
    dbtest::TestServer::instance();
    QTemporaryDir root;
    const QString server = root.filePath(QStringLiteral("server"));
    QDir().mkdir(server);
    dbtest::provisionTestServer(server);
    const QString empty = root.filePath(QStringLiteral("empty"));
    QDir().mkdir(empty);
    const QString noFis = root.filePath(QStringLiteral("no_fis"));
    QDir().mkdir(noFis);
    QFile::copy(server + QStringLiteral("/app.db"), noFis + QStringLiteral("/app.db"));
    const QString zeroBytes = root.filePath(QStringLiteral("zero"));
    QDir().mkdir(zeroBytes);
    QFile::copy(server + QStringLiteral("/app.db"), zeroBytes + QStringLiteral("/app.db"));
    QFile(zeroBytes + QStringLiteral("/fis.db")).open(QIODevice::WriteOnly);
    const QString fifo = root.filePath(QStringLiteral("fifo"));
    QDir().mkdir(fifo);
    QFile::copy(server + QStringLiteral("/app.db"), fifo + QStringLiteral("/app.db"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo + QStringLiteral("/fis.db")).constData(), 0600), 0);

    const struct {
        const char* name;
        QString server;
        QStringList expected;
    } cases[] = {
        {"mistyped directory",
         root.filePath(QStringLiteral("typo")),
         {"ORA-12154", "server directory", "typo", "does not exist"}},
        {"missing parent", root.filePath(QStringLiteral("a/b/c")), {"ORA-12154", "a/b/c"}},
        {"directory without schema files", empty, {"ORA-12154", "empty/app.db", "missing"}},
        {"one schema file deleted", noFis, {"ORA-12154", "no_fis/fis.db", "FIS", "missing"}},
        {"empty schema file", zeroBytes, {"ORA-12154", "zero/fis.db", "no server schema"}},
        {"a FIFO in place of a schema file", fifo, {"ORA-12154", "fifo/fis.db", "regular"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> before = filesUnder(root.path());
        db::Database database(QStringLiteral("missing"));
        database.setParams(
            db::ParamList({QStringLiteral("SERVER NAME=") + c.server,
                           QStringLiteral("USER NAME=scott"), QStringLiteral("PASSWORD=tiger")}));
        const QString message = errorOf([&] { database.open(); });
        for (const QString& part : c.expected)
            EXPECT_TRUE(message.contains(part)) << qPrintable(message);
        EXPECT_FALSE(database.connected());
        EXPECT_EQ(filesUnder(root.path()).keys(), before.keys());
        EXPECT_FALSE(QFileInfo::exists(c.server + QStringLiteral("/fis.db-wal")));
    }
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("typo"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("a"))));
}

// The engine holds no server: a program that installed none is told so at its first connection
// (to a directory or to PostgreSQL) instead of reaching schema files with no login checked.
TEST(DbConnection, NoServerInstalledIsNamedAtTheFirstConnection) {
    dbtest::TestServer::instance();
    QTemporaryDir root;
    dbtest::provisionTestServer(root.path());
    db::sqlite::ServerExtension* const installed = db::sqlite::serverExtension();
    db::sqlite::installServerExtension(nullptr);
    for (const QString& server :
         {root.path(), QStringLiteral("postgresql:///absent?host=/nonexistent")}) {
        SCOPED_TRACE(server.toStdString());
        db::Database database(QStringLiteral("unhosted"));
        database.setParams(
            db::ParamList({QStringLiteral("SERVER NAME=") + server,
                           QStringLiteral("USER NAME=scott"), QStringLiteral("PASSWORD=tiger")}));
        const QString message = errorOf([&] { database.open(); });
        EXPECT_TRUE(message.contains(QStringLiteral("No database server is installed")))
            << qPrintable(message);
        EXPECT_FALSE(database.connected());
    }
    db::sqlite::installServerExtension(installed);
}

// Each statement form that names the session table reaches the connection's own rows.
TEST(DbConnection, SessionTableRowsBelongToTheirConnectionAndNeverToAFile) {
    ScratchServer server;
    const QString secret = QStringLiteral("SEGREDO-DA-SESSAO-42");
    server.exec(QStringLiteral("insert into app.privada (name, c_value) values ('a', '") + secret +
                QStringLiteral("')"));
    server.exec(
        QStringLiteral("INSERT INTO \"APP\".\"PRIVADA\" (NAME, C_VALUE) VALUES ('b', 'x')"));
    server.exec(QStringLiteral("BEGIN INSERT INTO App . Privada (name) VALUES ('c'); END;"));
    EXPECT_EQ(server.rows(QStringLiteral("select app.privada.name from app.privada order by 1")),
              QStringList({"a", "b", "c"}));
    EXPECT_EQ(server.rows(QStringLiteral("select c_value from APP.PRIVADA where name = 'a'")),
              QStringList{secret});

    // Another connection to the same server has rows of its own.
    const db::Handle other = db::Session::defaultSession().open(server.params());
    db::Database otherDb(QStringLiteral("other_session"));
    otherDb.attach(other);
    db::Query query;
    query.setDatabaseName(QStringLiteral("other_session"));
    query.setSql({QStringLiteral("select count(*) from app.privada")});
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 0);
    query.close();

    // The rows exist in no server file, and the table is in no schema file.
    for (auto [name, content] : filesUnder(server.directory()).asKeyValueRange())
        EXPECT_FALSE(content.contains(secret.toUtf8())) << qPrintable(name);
    {
        db::sqlite::ConnectionPtr file;
        ASSERT_EQ(
            db::sqlite::openDatabase(QFile::encodeName(server.directory() + "/app.db").constData(),
                                     SQLITE_OPEN_READONLY, file),
            SQLITE_OK);
        db::sqlite::StatementPtr stmt;
        db::sqlite::prepareStatement(
            file.get(), "SELECT count(*) FROM sqlite_master WHERE name LIKE '%PRIVADA%'", -1, 0,
            stmt);
        ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(stmt.get(), 0), 0);
    }

    server.exec(QStringLiteral("delete app.privada where name = 'a'"));
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.privada")), QStringList{"2"});
    otherDb.close();
    db::Session::defaultSession().close(other);

    // A new connection starts without rows.
    server.database().close();
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.privada")), QStringList{"0"});
}

// A statement waits while another connection holds the write lock, also the first statement
// of a fresh connection.
TEST(DbConnection, FirstStatementWaitsForAnotherWriter) {
    ScratchServer server;
    LockHolder holder(server, 1);
    const QString message =
        errorOf([&] { server.exec(QStringLiteral("INSERT INTO APP.MOVIMENTO(ID) VALUES (2)")); });
    holder.release.join();
    EXPECT_EQ(message, QStringLiteral("<no error>"));
    EXPECT_EQ(server.rows(QStringLiteral("select count(*) from app.movimento")), QStringList{"2"});
}

// A block that reads before it writes cannot wait inside its transaction (SQLite refuses at
// once, as waiting could deadlock); it is undone and runs again until the other writer is done.
TEST(DbConnection, BlockThatReadsBeforeWritingWaitsForAnotherWriter) {
    ScratchServer server;
    server.exec(QStringLiteral("INSERT INTO APP.MOVIMENTO(ID) VALUES (1)"));
    LockHolder holder(server, 2);
    const QString message = errorOf([&] {
        server.exec(QStringLiteral(
            "BEGIN APP.PKG.SET_EMPRESA((SELECT max(ID) FROM APP.MOVIMENTO)); "
            "INSERT INTO APP.MOVIMENTO(ID) VALUES (APP.PKG.GET_EMPRESA + 10); END;"));
    });
    holder.release.join();
    EXPECT_EQ(message, QStringLiteral("<no error>"));
    // The run that got through read the other writer's row.
    EXPECT_EQ(server.rows(QStringLiteral("select id from app.movimento order by id")),
              QStringList({"1", "2", "12"}));
}

}  // namespace
