#include "schema.h"

#include <algorithm>
#include <utility>

#include "db/db.h"
#include "schema_sql.h"
#include "sqlite_util.h"

namespace server {
namespace {

// Raised whenever a schema file changes so that existing servers pick up the new objects.
// 2: password hash strings instead of PBKDF2 columns, server settings, sequence-assigned keys,
// the hand-over table private to each connection. 3: catalogue texts for the messages of the
// engine and of the report engine. 4: the orders and receivings clustered on their keys
// (WITHOUT ROWID) and the invoices' index covering the invoice list. 5: the schema generated from
// the description both servers share: the accounting inconsistencies indexed by login, the
// attached receivings' index named as on PostgreSQL, the PostgreSQL driver's catalogue texts.
constexpr int kSchemaVersion = 5;

// A table whose definition changed: on a file older than `before`, its rows move from the old
// table into the new one, `select` giving the new `columns` from the old row.
struct Rebuild {
    int before;
    const char* schema;
    const char* table;
    const char* columns;
    const char* select;
};

constexpr Rebuild kRebuilds[] = {
    // Earlier servers kept PBKDF2 salt, hash and iterations in three columns; they become one
    // self-describing record, replaced by an Argon2id string at the next successful check.
    {2, "VORKA", "USUARIO_BANCO", "LOGIN, HASH_SENHA, ATIVO",
     "LOGIN, '$pbkdf2-sha256$' || ITERACOES || '$' || SALT || '$' || HASH, ATIVO"},
    {2, "VORKA", "PAPEL_BANCO", "PAPEL, HASH_SENHA",
     "PAPEL, '$pbkdf2-sha256$' || ITERACOES || '$' || SALT || '$' || HASH"},
    // Keys that the server assigns when an insert leaves them out.
    {2, "VORKA_FIS", "NOTA_FISCAL", nullptr, nullptr},
    {2, "VORKA_FIS", "LOG_CONTABILIZACAO", nullptr, nullptr},
    {2, "VORKA_PEC", "ITEM_RECEBIMENTO_GADO", nullptr, nullptr},
    {2, "VORKA_VEN", "CONTA_CORRENTE_ENTIDADE", nullptr, nullptr},
    // Clustered on their keys: the per-row lookups of the report statements read one tree.
    {4, "VORKA_PEC", "ORDEM_COMPRA_GADO", nullptr, nullptr},
    {4, "VORKA_PEC", "RECEBIMENTO_GADO", nullptr, nullptr},
};

int userVersion(sqlite3* db, const QString& schema) {
    const QByteArray sql = QStringLiteral("PRAGMA %1.user_version").arg(schema).toUtf8();
    Statement statement = prepare(db, sql.constData());
    if (sqlite3_step(statement.get()) != SQLITE_ROW) throwLastError(db, schema);
    return sqlite3_column_int(statement.get(), 0);
}

bool tableExists(sqlite3* db, const QString& schema, const char* table) {
    const QByteArray sql =
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?1")
            .arg(schema)
            .toUtf8();
    Statement statement = prepare(db, sql.constData());
    sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throwLastError(db, schema);
    return rc == SQLITE_ROW;
}

void run(sqlite3* db, const QString& sql) {
    execute(db, sql.toUtf8().constData());
}

// The names of a schema's indexes and the tables they belong to, as SQLite lists them.
std::vector<std::pair<QString, QString>> indexesOf(sqlite3* db, const QString& schema) {
    const QByteArray sql =
        QStringLiteral("SELECT name, tbl_name FROM %1.sqlite_master WHERE type = 'index'")
            .arg(schema)
            .toUtf8();
    Statement statement = prepare(db, sql.constData());
    std::vector<std::pair<QString, QString>> indexes;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        indexes.emplace_back(columnText(statement.get(), 0), columnText(statement.get(), 1));
    if (rc != SQLITE_DONE) throwLastError(db, schema);
    return indexes;
}

// Moves an old table aside, without its indexes, so that the DDL creates the new one.
QString setAside(sqlite3* db, const QString& schema, const QString& table, int version) {
    const QString old = QStringLiteral("%1__V%2").arg(table).arg(version);
    run(db, QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(schema, table, old));
    QStringList indexes;
    const QByteArray sql = QStringLiteral(
                               "SELECT name FROM %1.sqlite_master WHERE type = 'index' AND "
                               "tbl_name = ?1 AND sql IS NOT NULL")
                               .arg(schema)
                               .toUtf8();
    Statement statement = prepare(db, sql.constData());
    bindText(statement.get(), 1, old);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        indexes << columnText(statement.get(), 0);
    if (rc != SQLITE_DONE) throwLastError(db, schema);
    statement.reset();
    for (const QString& index : indexes)
        run(db, QStringLiteral("DROP INDEX %1.\"%2\"").arg(schema, index));
    return old;
}

// Brings one schema file to the current version inside the caller's transaction.
void upgradeSchema(sqlite3* db, const QString& schema, const QByteArray& ddl, int version) {
    struct Moved {
        const Rebuild* rebuild;
        QString old;
    };
    std::vector<Moved> moved;
    std::vector<std::pair<QString, QString>> indexesBefore;
    if (version > 0) {
        indexesBefore = indexesOf(db, schema);
        for (const Rebuild& rebuild : kRebuilds)
            if (version < rebuild.before && schema == QLatin1String(rebuild.schema) &&
                tableExists(db, schema, rebuild.table))
                moved.push_back(
                    {&rebuild, setAside(db, schema, QLatin1String(rebuild.table), version)});
    }
    execute(db, ddl.constData());
    for (const Moved& m : moved) {
        const QString table = QLatin1String(m.rebuild->table);
        if (m.rebuild->columns)
            run(db, QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 FROM %1.%5")
                        .arg(schema, table, QLatin1String(m.rebuild->columns),
                             QLatin1String(m.rebuild->select), m.old));
        else
            run(db,
                QStringLiteral("INSERT INTO %1.%2 SELECT * FROM %1.%3").arg(schema, table, m.old));
        run(db, QStringLiteral("DROP TABLE %1.%2").arg(schema, m.old));
        // The old table's statistics went with it; the planner needs the new one's.
        run(db, QStringLiteral("ANALYZE %1.%2").arg(schema, table));
    }
    // An index the new version adds to a table it kept needs statistics of its own.
    if (version > 0)
        for (const auto& [index, table] : indexesOf(db, schema)) {
            const bool rebuilt = std::any_of(moved.begin(), moved.end(), [&](const Moved& m) {
                return table == QLatin1String(m.rebuild->table);
            });
            if (!rebuilt && std::find(indexesBefore.begin(), indexesBefore.end(),
                                      std::pair{index, table}) == indexesBefore.end())
                run(db, QStringLiteral("ANALYZE %1.\"%2\"").arg(schema, index));
        }
    run(db, QStringLiteral("PRAGMA %1.user_version = %2").arg(schema).arg(kSchemaVersion));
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
    const QStringList schemas = schemaNames();
    bool current = true;
    for (const QString& schema : schemas)
        current = current && userVersion(db, schema) >= kSchemaVersion;
    if (current) return;

    // One write transaction over every file; versions are read again under it, so that two
    // connections upgrading an older server at once do the work once.
    const bool own = sqlite3_get_autocommit(db) != 0;
    execute(db, own ? "BEGIN IMMEDIATE" : "SAVEPOINT vorka_create_schema");
    try {
        for (std::size_t i = 0; i < std::size(schema_sql::kFiles); ++i) {
            const auto& file = schema_sql::kFiles[i];
            const QString& schema = schemas[qsizetype(i)];
            const int version = userVersion(db, schema);
            if (version >= kSchemaVersion) continue;
            try {
                upgradeSchema(db, schema, QByteArray(file.text.data(), qsizetype(file.text.size())),
                              version);
            } catch (const db::Error& error) {
                throw db::Error(QStringLiteral("Schema %1: %2").arg(schema, error.message()),
                                error.code());
            }
        }
        execute(db, own ? "COMMIT" : "RELEASE vorka_create_schema");
    } catch (...) {
        sqlite3_exec(
            db, own ? "ROLLBACK" : "ROLLBACK TO vorka_create_schema; RELEASE vorka_create_schema",
            nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace server
