#include "server/server_files.h"

#include <QDir>

#include "db/db.h"
#include "schema.h"
#include "sqlite_util.h"

namespace server {

ServerFiles::ServerFiles(const QString& directory, bool createDirectory) {
    if (createDirectory && !QDir().mkpath(directory))
        throw db::Error(QStringLiteral("Cannot create the server directory %1").arg(directory));
    if (!QDir(directory).exists())
        throw db::Error(QStringLiteral("Server directory %1 does not exist").arg(directory));

    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close(db_);
        db_ = nullptr;
        throw db::Error(message);
    }
    try {
        for (const QString& schema : schemaNames()) {
            const QString path = QDir(directory).filePath(schema.toLower() + QStringLiteral(".db"));
            const QByteArray sql = QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema).toUtf8();
            Statement attach = prepare(db_, sql.constData());
            bindText(attach.get(), 1, path);
            if (sqlite3_step(attach.get()) != SQLITE_DONE) throwLastError(db_, path);
        }
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

ServerFiles::~ServerFiles() {
    sqlite3_close(db_);
}

}  // namespace server
