/*
 * Makes a SQLite connection refuse text longer than its column declares, and caps the size of any
 * value. limitValues registers the SQL function that raises ORA-12899; enforceDeclaredLengths
 * reads the declared types and creates temporary triggers that call it. The function must
 * therefore be registered on the same connection before a trigger finds a value that is too long.
 * Failed SQLite calls end in fail(), which turns the connection's last error into an Error.
 */
#include "value_limits.h"

#include <QRegularExpression>

#include "db/db.h"
#include "db/sqlite_handles.h"
#include "sql_text.h"

namespace db::sqlite {

const char* const kConcatenationTooLong = "ORA-01489: result of string concatenation is too long";

namespace {

// Reads the connection's latest error, so it must be called before any other SQLite call on that
// connection.
[[noreturn]] void fail(sqlite3* db) {
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
}

// ora_value_too_large(column, actual, maximum): always an error, ORA-12899.
void valueTooLarge(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QByteArray message =
        QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)")
            .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))))
            .arg(sqlite3_value_int64(argv[1]))
            .arg(sqlite3_value_int64(argv[2]))
            .toUtf8();
    // SQLite copies the message, so the local buffer may go. The error aborts the statement that
    // fired the trigger.
    sqlite3_result_error(ctx, message.constData(), int(message.size()));
}

// Returns one column of the result. NULL becomes an empty string instead of being dropped, so
// lists read from the same query match by position.
QStringList rowsOf(sqlite3* db, const QString& sql, int column = 0) {
    StatementPtr statement;
    const QByteArray text = sql.toUtf8();
    if (prepareStatement(db, text.constData(), -1, 0, statement) != SQLITE_OK) fail(db);
    QStringList values;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const auto* value =
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
        values << QString::fromUtf8(value ? value : "");
    }
    if (rc != SQLITE_DONE) fail(db);
    return values;
}

struct SizedColumn {
    QString name;
    int maximum;
};

// The text columns of a table that declare a length.
std::vector<SizedColumn> sizedColumns(sqlite3* db, const QString& schema, const QString& table) {
    // The length is captured from types such as VARCHAR2(80), char(10 CHAR) or CHARACTER
    // VARYING(20). NUMBER(10,2) and CLOB do not match.
    static const QRegularExpression sized(
        QStringLiteral("^\\s*(?:N?VARCHAR2?|N?CHAR|CHARACTER(?:\\s+VARYING)?)\\s*\\(\\s*(\\d+)"
                       "(?:\\s+(?:BYTE|CHAR))?\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString info = QStringLiteral("SELECT name, type FROM %1.pragma_table_info(%2)")
                             .arg(quotedIdentifier(schema), quotedLiteral(table));
    const QStringList names = rowsOf(db, info, 0), types = rowsOf(db, info, 1);
    std::vector<SizedColumn> columns;
    for (qsizetype i = 0; i < names.size() && i < types.size(); ++i) {
        const QRegularExpressionMatch match = sized.match(types[i]);
        // Stays false when the type has no length; toInt also clears it when the number overflows
        // an int. Such columns get no check, nor does a length of 0.
        bool ok = false;
        const int maximum = match.hasMatch() ? match.captured(1).toInt(&ok) : 0;
        if (ok && maximum > 0) columns.push_back({names[i], maximum});
    }
    return columns;
}

void exec(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(db, text.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(db);
}

}  // namespace

void limitValues(sqlite3* db) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // Not marked SQLITE_DIRECTONLY, which would forbid its use in triggers.
    if (sqlite3_create_function_v2(db, "ora_value_too_large", 3, SQLITE_UTF8, nullptr,
                                   valueTooLarge, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(db);
}

void enforceDeclaredLengths(sqlite3* db, const QStringList& schemas,
                            const std::function<bool(const QString&, const QString&)>& writable) {
    for (const QString& schema : schemas) {
        // The escaped underscore is matched literally, so only names that begin with sqlite_ are
        // left out. The names are all read before the first trigger is created.
        const QStringList tables =
            rowsOf(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
                           .arg(quotedIdentifier(schema)));
        for (const QString& table : tables) {
            if (!writable(schema.toUpper(), table.toUpper())) continue;
            const std::vector<SizedColumn> columns = sizedColumns(db, schema, table);
            // A trigger needs at least one statement in its body, and UPDATE OF at least one
            // column.
            if (columns.empty()) continue;
            QString checks;
            QStringList names;
            for (const SizedColumn& column : columns) {
                const QString shown = quotedIdentifier(schema.toUpper()) + QLatin1Char('.') +
                                      quotedIdentifier(table.toUpper()) + QLatin1Char('.') +
                                      quotedIdentifier(column.name.toUpper());
                // The function is called only for rows the WHERE lets through: with a maximum of
                // 80, 81 characters raise the error and 80 pass. NULL has a NULL length, so it
                // passes too. Each check ends in a semicolon, which lets END follow directly.
                checks += QStringLiteral(
                              "SELECT ora_value_too_large(%1, length(NEW.%2), %3) "
                              "WHERE length(NEW.%2) > %3; ")
                              .arg(quotedLiteral(shown), quotedIdentifier(column.name))
                              .arg(column.maximum);
                names << quotedIdentifier(column.name);
            }
            const QString target =
                quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(table);
            // Schema and table are in the name because temporary triggers share one namespace. A
            // second call for the same table on this connection throws, as the name is taken.
            const QString prefix = QStringLiteral("#LENGTH ") + schema + QLatin1Char('.') + table;
            exec(db,
                 QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3END")
                     .arg(quotedIdentifier(prefix + QStringLiteral(" INSERT")), target, checks));
            // Fires only when the UPDATE sets a sized column, so other columns can change beside
            // an old value that is too long. Once fired, it checks all the sized columns of the
            // row.
            exec(db, QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE UPDATE OF %2 ON %3 BEGIN %4END")
                         .arg(quotedIdentifier(prefix + QStringLiteral(" UPDATE")),
                              names.join(QStringLiteral(", ")), target, checks));
        }
    }
}

}  // namespace db::sqlite
