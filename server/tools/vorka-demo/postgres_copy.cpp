/*
 * Streams the tables of five SQLite schemas into PostgreSQL through libpq's COPY protocol.
 * copyToPostgres lists each schema's tables and hands them one by one to copyTable, which empties
 * the target and then sends rows read through Statement and encoded by appendValue. Clustering and
 * sequence updates come last because both work on the loaded rows. Nothing here begins or commits
 * a transaction: a failure surfaces as an exception, and undoing the partial copy is left to the
 * caller.
 */
#include "postgres_copy.h"

#include <sqlite3.h>

#include <QStringList>

#include "db/db.h"
#include "server/server_files.h"

namespace demo {
namespace {

// The schemas holding data; VORKA's catalogue, logins and settings belong to each server.
const QStringList kDataSchemas{QStringLiteral("VORKA_FIS"), QStringLiteral("VORKA_VEN"),
                               QStringLiteral("VORKA_PEC"), QStringLiteral("VORKA_FIN"),
                               QStringLiteral("VORKA_FRO")};

// Owns one prepared SQLite statement and finalizes it on scope exit, also when an exception passes
// through. Copying is deleted because two owners would finalize the same handle twice.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray utf8 = sql.toUtf8();
        // On failure SQLite sets the handle to null, so throwing from the constructor, which skips
        // the destructor, leaks nothing.
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &statement_, nullptr) !=
            SQLITE_OK)
            fail();
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Returns true while a row is available and false at the end; any other result code throws, so
    // a read error cannot pass for the end of the table.
    bool step() {
        const int rc = sqlite3_step(statement_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail();
        return rc == SQLITE_ROW;
    }
    sqlite3_stmt* get() const { return statement_; }
    QString text(int column) const {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)));
    }

private:
    [[noreturn]] void fail() const { throw db::Error(QString::fromUtf8(sqlite3_errmsg(db_))); }
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// One value in COPY's text format.
void appendValue(QByteArray& line, sqlite3_stmt* statement, int column) {
    // The type must be read before sqlite3_column_text, since a conversion leaves the reported
    // type undefined.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            line += "\\N";
            return;
        case SQLITE_BLOB: {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column));
            // COPY removes one level of backslashes, so two are sent: bytes DE AD travel as
            // \\xdead and reach bytea input as \xdead.
            line += "\\\\x" + bytes.toHex();
            return;
        }
        default:
            break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // Asked after the text call, so the size is that of the UTF-8 form.
    const int size = sqlite3_column_bytes(statement, column);
    for (int i = 0; i < size; ++i) {
        // Raw tabs and newlines would end a column or row. Doubling backslashes also keeps a text
        // of \N, sent as \\N, distinct from NULL.
        switch (const char c = text[i]) {
            case '\\':
                line += "\\\\";
                break;
            case '\t':
                line += "\\t";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            default:
                line += c;
        }
    }
}

void copyTable(sqlite3* db, PGconn* conn, const QString& schema, const QString& table) {
    QStringList columns;
    {
        Statement info(db, QStringLiteral("PRAGMA %1.table_info(\"%2\")").arg(schema, table));
        while (info.step()) columns << info.text(1);
    }
    const QString target = QStringLiteral("%1.%2").arg(schema, table).toLower();
    // One list serves both the COPY and the SELECT, which keeps values and target columns in the
    // same order. SQLite ignores the case of these names, while PostgreSQL folds unquoted ones to
    // lower case.
    const QString list = columns.join(QStringLiteral(", ")).toLower();
    PGresult* truncated =
        PQexec(conn, QStringLiteral("DELETE FROM %1").arg(target).toUtf8().constData());
    const bool emptied = PQresultStatus(truncated) == PGRES_COMMAND_OK;
    PQclear(truncated);
    PGresult* started = PQexec(
        conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(target, list).toUtf8().constData());
    const bool copying = emptied && PQresultStatus(started) == PGRES_COPY_IN;
    PQclear(started);
    if (!copying)
        throw db::Error(QStringLiteral("Cannot copy into %1: %2")
                            .arg(target, QString::fromUtf8(PQerrorMessage(conn)).trimmed()));

    Statement rows(db, QStringLiteral("SELECT %1 FROM %2.%3").arg(list, schema, table));
    QByteArray buffer;
    const auto flush = [&] {
        if (!buffer.isEmpty() && PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            throw db::Error(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        buffer.clear();
    };
    while (rows.step()) {
        for (int column = 0; column < columns.size(); ++column) {
            if (column) buffer += '\t';
            appendValue(buffer, rows.get(), column);
        }
        buffer += '\n';
        // Checked after whole rows, so the buffer can pass 1 MiB by up to one row.
        if (buffer.size() > (1 << 20)) flush();
    }
    flush();
    if (PQputCopyEnd(conn, nullptr) != 1)
        throw db::Error(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    // PQputCopyEnd only reports that the end marker was sent; a rejected row shows up in this
    // result. The remaining results must be drained before the connection accepts another command.
    PGresult* result = PQgetResult(conn);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    while ((result = PQgetResult(conn))) PQclear(result);
    if (!ok) throw db::Error(QStringLiteral("Copying %1: %2").arg(target, message));
}

}  // namespace

void copyToPostgres(const QString& directory, server::postgres::Connection& connection) {
    server::ServerFiles files(directory);
    sqlite3* db = files.handle();
    for (const QString& schema : kDataSchemas) {
        QStringList tables;
        {
            // The name filter skips SQLite's internal tables, such as the sqlite_stat1 that
            // ANALYZE creates.
            Statement list(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                              "'table' AND name NOT LIKE 'sqlite%' ORDER BY name")
                                   .arg(schema));
            while (list.step()) tables << list.text(0);
        }
        for (const QString& table : tables) copyTable(db, connection.handle(), schema, table);
    }
    // The carriers' entries are read per carrier and period by a statement without ORDER BY:
    // stored in that index's order, they come back in the order the embedded server gives.
    connection.exec(
        "CLUSTER vorka_ven.conta_corrente_entidade USING ix_conta_corrente_entidade_data");
    // Keys the server assigns go on after the copied ones.
    const auto identities = connection.query(
        "SELECT table_schema, table_name, column_name FROM information_schema.columns "
        "WHERE is_identity = 'YES' AND table_schema IN "
        "('vorka_fis', 'vorka_ven', 'vorka_pec', 'vorka_fin', 'vorka_fro')");
    // With false as its last argument, setval makes the next key exactly the given value: 42 after
    // a maximum of 41, and 1 for an empty table.
    for (const QStringList& identity : identities) {
        const QString table = identity[0] + QLatin1Char('.') + identity[1];
        connection.query(QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_"
                                        "sequence($1, $2), COALESCE(max(%1), 0) + 1, false) "
                                        "FROM %2")
                             .arg(identity[2], table)
                             .toUtf8(),
                         {table, identity[2]});
    }
}

}  // namespace demo
