#include "server/server_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include "db/db.h"
#include "schema.h"
#include "sqlite_util.h"

namespace server {
namespace {

db::Error notFound(const QString& what) {
    return db::Error(
        QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified: %1")
            .arg(what),
        12154);
}

// The server directory, created readable by its owner only when missing.
void createDirectory(const QString& directory) {
    const QFileInfo info(directory);
    if (info.exists()) return;
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent) ||
        ::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) != 0)
        throw db::Error(QStringLiteral("Cannot create the server directory %1: %2")
                            .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
}

// An empty schema file that only its owner may read; SQLite gives its journals the same mode.
void createFile(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw db::Error(QStringLiteral("Cannot create the schema file %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

}  // namespace

ServerFiles::ServerFiles(const QString& directory, bool create) {
    if (create) createDirectory(directory);
    if (!QFileInfo(directory).isDir())
        throw notFound(QStringLiteral("server directory \"%1\" does not exist").arg(directory));

    // URI names: an attached file is opened, never created, by SQLite. One thread at a time,
    // without SQLite's per-call lock, as the engine's connections: the trips benchmark's
    // hand-written baseline runs here, on the engine's terms.
    if (db::sqlite::openDatabase(
            ":memory:",
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
            db_) != SQLITE_OK)
        throw db::Error(db_ ? QString::fromUtf8(sqlite3_errmsg(db_.get()))
                            : QStringLiteral("out of memory"));
    sqlite3* db = db_.get();
    // Waits, as the engine's sessions do, while another session holds a lock.
    sqlite3_busy_timeout(db, 5000);
    for (const QString& schema : schemaNames()) {
        const QString path = QDir(directory).filePath(schema.toLower() + QStringLiteral(".db"));
        const bool missing = !QFileInfo::exists(path);
        if (missing && !create)
            throw notFound(
                QStringLiteral("schema file \"%1\" of schema %2 is missing").arg(path, schema));
        if (missing) createFile(path);
        const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema).toUtf8();
        Statement attach = prepare(db, sql.constData());
        const QByteArray uri =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?mode=rw";
        sqlite3_bind_text(attach.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(attach.get()) != SQLITE_DONE) throwLastError(db, path);
        // As the engine's sessions do: the log and its index stay, the log emptied, when the
        // last connection closes, so that reading a server on a full disk needs no new space.
        int persist = 1;
        const QByteArray name = schema.toUtf8();
        sqlite3_file_control(db, name.constData(), SQLITE_FCNTL_PERSIST_WAL, &persist);
        execute(db, QStringLiteral("PRAGMA %1.journal_size_limit = 67108864")
                        .arg(schema)
                        .toUtf8()
                        .constData());
        if (missing)
            execute(
                db,
                QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(schema).toUtf8().constData());
    }
}

ServerFiles::~ServerFiles() = default;

}  // namespace server
