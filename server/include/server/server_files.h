// Raw SQLite access to a server directory: one file per schema, attached under the schema's
// name, as the engine's driver does. Used by the server's own tools and by benchmarks. The
// connection serves one thread at a time (opened without SQLite's per-call lock).
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>

#include "db/sqlite_handles.h"
#include "server/export.h"

namespace server {

// The schemas in capitals, in the order their files are attached.
VORKA_SERVER_API QStringList schemaNames();

class VORKA_SERVER_API ServerFiles {
public:
    // Opens "<directory>/<lower(schema)>.db" for every schema; throws db::Error with SQLite's
    // message, or an ORA-12154 text naming a missing directory or schema file. Only `create`
    // (provisioning) creates them: the directory (mode 0700) and missing files (mode 0600, in
    // write-ahead-log mode).
    explicit ServerFiles(const QString& directory, bool create = false);
    ~ServerFiles();
    ServerFiles(const ServerFiles&) = delete;
    ServerFiles& operator=(const ServerFiles&) = delete;

    sqlite3* handle() const { return db_.get(); }

private:
    db::sqlite::ConnectionPtr db_;
};

}  // namespace server
