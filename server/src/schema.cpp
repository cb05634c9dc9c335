#include "schema.h"

#include "db/db.h"
#include "schema_sql.h"
#include "sqlite_util.h"

namespace server {
namespace {

// Raised whenever a schema file changes so that existing servers pick up the new objects.
constexpr int kSchemaVersion = 2;

int userVersion(sqlite3* db, const QString& schema) {
    const QByteArray sql = QStringLiteral("PRAGMA %1.user_version").arg(schema).toUtf8();
    Statement statement = prepare(db, sql.constData());
    if (sqlite3_step(statement.get()) != SQLITE_ROW) throwLastError(db, schema);
    return sqlite3_column_int(statement.get(), 0);
}

}  // namespace

QStringList schemaNames() {
    QStringList names;
    for (const auto& file : schema_sql::kFiles)
        names << QString::fromLatin1(file.name.data(), qsizetype(file.name.size())).toUpper();
    return names;
}

std::vector<db::sqlite::SessionTable> sessionTableDefinitions() {
    // The host's hand-over rows (*BDE* name, value, position): its password among them.
    return {
        {QStringLiteral("VORKA.VORKA_SESSION"),
         QStringLiteral("NAME VARCHAR2(100) NOT NULL, C_VALUE VARCHAR2(4000), N_VALUE NUMBER")}};
}

void createSchemaObjects(sqlite3* db) {
    for (const auto& file : schema_sql::kFiles) {
        const QString schema =
            QString::fromLatin1(file.name.data(), qsizetype(file.name.size())).toUpper();
        if (userVersion(db, schema) >= kSchemaVersion) continue;

        const QByteArray ddl = QByteArray(file.text.data(), qsizetype(file.text.size()));
        execute(db, "SAVEPOINT vorka_create_schema");
        try {
            execute(db, ddl.constData());
            execute(db, QStringLiteral("PRAGMA %1.user_version = %2")
                            .arg(schema)
                            .arg(kSchemaVersion)
                            .toUtf8()
                            .constData());
            execute(db, "RELEASE vorka_create_schema");
        } catch (const db::Error& error) {
            sqlite3_exec(db, "ROLLBACK TO vorka_create_schema; RELEASE vorka_create_schema",
                         nullptr, nullptr, nullptr);
            throw db::Error(QStringLiteral("Schema %1: %2").arg(schema, error.message()),
                            error.code());
        }
    }
}

}  // namespace server
