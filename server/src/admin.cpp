/*
 * Creates, checks and adjusts a server directory, which holds one SQLite file per schema.
 * createServer builds a new server in a staging directory beside the target: it refuses an
 * occupied target, provisions schema and passwords, lets the caller fill in data, flushes the
 * result to disk and then renames the directory into place. A failure before the rename therefore
 * leaves the target as it was. checkServer opens the files read-only and returns their problems as
 * text, which createServer also uses to tell a sound server from a damaged one. The password and
 * clock setters work on a connection the caller has opened.
 */
#include "server/admin.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "db/db.h"
#include "package_functions.h"
#include "schema.h"
#include "security.h"
#include "server/server_files.h"
#include "sqlite_util.h"

namespace server {
namespace {

// kClockOffsetSql in package_functions.cpp spells out the same name; if only one of them changes,
// a stored offset is no longer found and reads as 0.
constexpr const char* kClockOffsetSetting = "DESLOCAMENTO_RELOGIO";
// Inside a staging directory: the process that builds it, so a later run can tell an
// abandoned one (its process gone) from one still being built.
constexpr const char* kOwnerFile = ".owner-pid";

// "VORKA_FIS" gives "vorka_fis.db", the name under which ServerFiles opens the schema; the two
// must agree.
QString schemaFileName(const QString& schema) {
    return schema.toLower() + QStringLiteral(".db");
}

// A failure to make what reading needs beside a file (the write-ahead log's index), as on a full
// disk or read-only media, as opposed to a fault of the file itself.
bool cannotWriteBeside(int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_IOERR_SHMOPEN, 4618,
    // gives 4618 & 0xff = 10, which is SQLITE_IOERR.
    const int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_READONLY;
}

// Opens a schema file for reading only and reads it once; returns SQLite's result code. Where
// SQLite cannot make the log's index beside the file and no log is pending, the file is read as
// it stands (immutable): nothing else can be writing it then.
int openForCheck(const QString& path, db::sqlite::ConnectionPtr& db) {
    // Percent-encoding keeps a '?' or '#' in the path from being read as the start of the URI's
    // options.
    const QByteArray base = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QFileInfo log(path + QStringLiteral("-wal"));
    // Committed pages may still be in the log alone, and an immutable open ignores the log. With a
    // log pending, the second attempt would show outdated data, so the loop stops after the first.
    const bool logPending = log.exists() && log.size() > 0;
    int rc = SQLITE_OK;
    for (const char* options : {"?mode=ro", "?mode=ro&immutable=1"}) {
        rc = db::sqlite::openDatabase((base + options).constData(),
                                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, db);
        // Opening a database need not read it, so a first read is forced here; a damaged header or
        // an unusable log shows up only then.
        if (rc == SQLITE_OK) {
            db::sqlite::StatementPtr version;
            rc = db::sqlite::prepareStatement(db.get(), "PRAGMA user_version", -1, 0, version);
            if (rc == SQLITE_OK) rc = sqlite3_step(version.get());
            if (rc == SQLITE_ROW) return SQLITE_OK;
        }
        if (!cannotWriteBeside(rc) || logPending) break;
    }
    return rc;
}

// The integrity problems of one schema file, opened read-only.
QStringList checkSchemaFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) return {name + QStringLiteral(": missing")};
    db::sqlite::ConnectionPtr db;
    if (openForCheck(path, db) != SQLITE_OK)
        return {name + QStringLiteral(": ") +
                QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : "cannot be opened")};
    QStringList problems;
    try {
        Statement version = prepare(db.get(), "PRAGMA user_version");
        if (sqlite3_step(version.get()) != SQLITE_ROW) throwLastError(db.get());
        // SQLite accepts an empty file as a valid database with user_version 0, so the integrity
        // check alone would not notice that the schema was never created.
        if (sqlite3_column_int(version.get(), 0) == 0)
            problems << name + QStringLiteral(": holds no server schema");
        // Lists at most 20 problems per file; a sound file yields the single row "ok", which the
        // loop drops.
        Statement check = prepare(db.get(), "PRAGMA integrity_check(20)");
        int step;
        while ((step = sqlite3_step(check.get())) == SQLITE_ROW) {
            // A row may hold several lines, under a heading naming the attached database.
            for (const QString& line : columnText(check.get(), 0).split(QLatin1Char('\n'))) {
                if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("***")) &&
                    !line.isEmpty())
                    problems << name + QStringLiteral(": ") + line;
            }
        }
        // The loop also ends when a step fails; without this test a file that became unreadable
        // midway would pass as sound.
        if (step != SQLITE_DONE) throwLastError(db.get());
    } catch (const db::Error& error) {
        // The error joins the problems found so far instead of leaving the function, so
        // checkServer still goes on to the other files.
        problems << name + QStringLiteral(": ") + error.message();
    }
    return problems;
}

// Anything in `directory` that would be lost or mixed up by creating a server there.
void refuseOccupied(const QString& directory) {
    const QFileInfo info(directory);
    if (!info.exists()) return;
    if (!info.isDir())
        throw db::Error(QStringLiteral("%1 exists and is not a directory").arg(directory));
    const QDir dir(directory);
    // Hidden entries count as content too, because the final rename can replace only a directory
    // that is really empty.
    if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return;
    bool holdsSchemaFile = false;
    for (const QString& schema : schemaNames())
        holdsSchemaFile =
            holdsSchemaFile || QFileInfo::exists(dir.filePath(schemaFileName(schema)));
    // One schema file is enough to treat the directory as a server: if only one is there,
    // checkServer reports the others as missing and the message speaks of a damaged server, not of
    // a directory that is not empty.
    if (!holdsSchemaFile) throw db::Error(QStringLiteral("%1 is not empty").arg(directory));
    const QStringList problems = checkServer(directory);
    if (problems.isEmpty())
        throw db::Error(QStringLiteral("%1 already holds a server").arg(directory));
    throw db::Error(QStringLiteral("%1 holds a damaged server:\n  %2")
                        .arg(directory, problems.join(QStringLiteral("\n  "))));
}

// Staging directories of earlier runs for the same target whose process is gone.
void removeAbandonedStaging(const QDir& parent, const QString& prefix) {
    const QStringList names = parent.entryList({prefix + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QDir staging(parent.filePath(name));
        QFile owner(staging.filePath(QLatin1String(kOwnerFile)));
        // Without a readable owner file nothing proves that the builder is gone; another run may
        // have made the directory and not yet written the file. Such a directory stays.
        if (!owner.open(QIODevice::ReadOnly)) continue;
        bool ok = false;
        const qint64 pid = owner.readAll().trimmed().toLongLong(&ok);
        owner.close();
        // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it is
        // gone, while EPERM would mean it runs under another user. Zero and negative numbers
        // address process groups, so they are ruled out first.
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            staging.removeRecursively();
    }
}

// Flushes a file or directory to the disk; throws when it cannot.
void syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw db::Error(QStringLiteral("Cannot write %1 to the disk").arg(path));
    }
    ::close(fd);
}

}  // namespace

// The transaction covers the two passwords, so either both are stored or neither. The schema is
// created before it, so a failure can leave schema files behind; createServer copes by
// provisioning its staging directory, which is removed on failure.
void provisionServer(const QString& directory, const Credentials& credentials,
                     const HashCost& cost) {
    ServerFiles files(directory, /*createDirectory=*/true);
    sqlite3* db = files.handle();
    createSchema(db);
    execute(db, "BEGIN");
    try {
        setLoginPassword(db, credentials.user, credentials.password, cost);
        setRolePassword(db, QString::fromLatin1(kApplicationRole), credentials.rolePassword, cost);
        execute(db, "COMMIT");
    } catch (...) {
        // Calls SQLite directly and ignores the result, so that a failing rollback cannot replace
        // the error being rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createServer(const QString& directory, const Credentials& credentials,
                  const std::function<void(const QString&)>& fill, const HashCost& cost) {
    const QFileInfo target(QDir::cleanPath(directory));  // "srv/vorka/" names "vorka"
    const QString name = target.fileName();
    // "/" has no last component and "../.." ends in "..": neither gives a name to stage beside and
    // rename to.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        throw db::Error(QStringLiteral("%1 cannot be a server directory").arg(directory));
    refuseOccupied(directory);
    const QDir parent(target.absolutePath());
    if (!QDir().mkpath(parent.path()))
        throw db::Error(QStringLiteral("Cannot create the directory %1").arg(parent.path()));

    // Beside the target, so that the final rename stays on one file system.
    const QString prefix = QStringLiteral(".%1.partial-").arg(name);
    // For the target "srv/vorka" the prefix is ".vorka.partial-", so only staging directories of
    // this target are considered.
    removeAbandonedStaging(parent, prefix);
    QTemporaryDir staging(parent.filePath(prefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        throw db::Error(QStringLiteral("Cannot create a directory beside %1: %2")
                            .arg(directory, staging.errorString()));
    // Written before the build starts, so that a parallel run for the same target finds a live
    // process and leaves this directory alone.
    const QString ownerPath = QDir(staging.path()).filePath(QLatin1String(kOwnerFile));
    QFile owner(ownerPath);
    if (!owner.open(QIODevice::WriteOnly) ||
        owner.write(QByteArray::number(qint64(::getpid()))) < 0)
        throw db::Error(QStringLiteral("Cannot write in %1").arg(staging.path()));
    owner.close();

    provisionServer(staging.path(), credentials, cost);
    // The callback gets the staging path, not the target. provisionServer has closed its own
    // connection by now, and an exception from the callback makes the destructor of `staging`
    // remove the directory.
    if (fill) fill(staging.path());

    // Has to go before the rename, or it would become part of the finished server.
    QFile::remove(ownerPath);
    const QDir built(staging.path());
    for (const QString& file : built.entryList(QDir::Files | QDir::Hidden)) {
        const QString path = built.filePath(file);
        // Passwords' hashes and the data are for the server's owner alone.
        ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
        syncPath(path, false);
    }
    // Files first, then the directory that names them, and both before the rename: after a crash
    // the target name cannot lead to files whose contents never reached the disk.
    syncPath(staging.path(), true);
    // Replaces an empty directory in one step; fails when something appeared there meanwhile.
    if (::rename(QFile::encodeName(staging.path()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        throw db::Error(QStringLiteral("Cannot move the new server into %1: %2")
                            .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    // The directory now lives under the target's name, so the destructor has nothing left to
    // remove at the old path.
    staging.setAutoRemove(false);
    // The rename is an entry in the parent directory and survives a power loss only once that is
    // flushed.
    syncPath(parent.path(), true);
}

// Returns the first obstacle to writing, or an empty string when none is found. A missing schema
// file counts as one, through the error that access() sets.
QString writeProblem(const QString& directory) {
    const QDir dir(directory);
    // The directory itself is tested as well, since SQLite creates its log and index files beside
    // the databases.
    QStringList paths{dir.absolutePath()};
    for (const QString& schema : schemaNames()) paths << dir.filePath(schemaFileName(schema));
    for (const QString& path : paths) {
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
            return QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(),
                                                QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Root may use the blocks reserved for it (f_bfree), other users only f_bavail. If statvfs
    // itself fails, no problem is reported.
    struct statvfs space {};
    if (::statvfs(QFile::encodeName(dir.absolutePath()).constData(), &space) == 0 &&
        (::geteuid() == 0 ? space.f_bfree : space.f_bavail) == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return {};
}

// An empty list means that no problem was found in any schema file.
QStringList checkServer(const QString& directory) {
    if (!QFileInfo(directory).isDir())
        return {QStringLiteral("%1: no such server directory").arg(directory)};
    QStringList problems;
    for (const QString& schema : schemaNames())
        problems << checkSchemaFile(QDir(directory).filePath(schemaFileName(schema)));
    return problems;
}

void requireUsablePassword(const QString& password) {
    if (password.isEmpty())
        throw db::Error(QStringLiteral("ORA-00988: missing or invalid password"));
    if (password.contains(QChar(u'\0')))
        throw db::Error(QStringLiteral(
            "ORA-00988: missing or invalid password (a password cannot hold a NUL character)"));
}

void createSchema(sqlite3* db) {
    createSchemaObjects(db);
}

bool loginExists(sqlite3* db, const QString& login) {
    return storedLoginExists(db, login);
}

void setLoginPassword(sqlite3* db, const QString& login, const QString& password,
                      const HashCost& cost) {
    storeLoginPassword(db, login, password, cost);
}

void setRolePassword(sqlite3* db, const QString& role, const QString& password,
                     const HashCost& cost) {
    storeRolePassword(db, role, password, cost);
}

// Gives 0 when no offset is stored, and throws when the stored value is not an integer within
// kMaxClockOffset.
qint64 clockOffset(sqlite3* db) {
    return storedClockOffset(db);
}

void setClockOffset(sqlite3* db, qint64 seconds) {
    // readClockOffset applies the same limits, both ends included, on every read; a value outside
    // them would make each later reading of the server's time throw.
    if (seconds > kMaxClockOffset || seconds < -kMaxClockOffset)
        throw db::Error(QStringLiteral("A clock offset is at most 100 years either way"));
    Statement statement = prepare(db,
                                  "INSERT INTO VORKA.PARAMETRO_SERVIDOR (NOME, VALOR) VALUES (?1, "
                                  "?2) ON CONFLICT (NOME) DO UPDATE SET VALOR = excluded.VALOR");
    sqlite3_bind_text(statement.get(), 1, kClockOffsetSetting, -1, SQLITE_STATIC);
    // Bound as an integer because readClockOffset rejects a value of any other storage type.
    sqlite3_bind_int64(statement.get(), 2, seconds);
    runToCompletion(db, statement.get());
}

}  // namespace server
