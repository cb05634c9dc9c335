#include "authorizer.h"

#include <QByteArray>
#include <QString>
#include <cstring>

#include "db/db.h"

namespace db::sqlite {

namespace {

// SQL functions a statement may call: the dialect's own (registered by the driver), the
// helpers the rewriter writes, and SQLite's built-ins that Oracle has under the same name and
// meaning. Server package functions ("SCHEMA.PKG.FUNC") are allowed by their dotted name.
constexpr const char* kAllowedFunctions[] = {
    // dialect and rewriter
    "ora_user", "ora_concat", "ora_invalid_number", "ora_to_date", "ora_arith", "ora_decode",
    "ora_extract", "upper", "lower", "like", "substr", "round", "ifnull", "typeof",
    // Oracle's functions the driver registers under their own names
    "trunc", "mod", "to_number", "to_char", "greatest", "least", "nvl2", "replace", "ltrim",
    "rtrim", "trim", "lpad", "rpad", "translate", "initcap", "ascii", "chr", "concat", "instr",
    "add_months", "last_day", "months_between", "next_day",
    // scalar
    "abs", "ceil", "coalesce", "exp", "floor", "length", "ln", "log", "max", "min", "nullif",
    "power", "sign", "sqrt",
    // aggregate and analytic
    "avg", "count", "sum", "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile",
    "lag", "lead", "first_value", "last_value", "nth_value"};

bool allowedFunction(const char* name) {
    if (!name) return false;
    if (std::strchr(name, '.')) return true;  // only the server registers dotted names
    for (const char* allowed : kAllowedFunctions)
        if (qstricmp(name, allowed) == 0) return true;
    return false;
}

// The connection's main database is an empty scratch database in memory: the dialect never
// names it, and what resolves there are SQLite's own virtual tables (pragma_*, json_each,
// dbstat). Schema objects may be created and dropped only in the connection's temporary
// database; the server's schema files belong to the server.
bool isTemp(const char* database) {
    return database && qstricmp(database, "temp") == 0;
}
bool isMain(const char* database) {
    return database && qstricmp(database, "main") == 0;
}

int authorize(void* data, int action, const char* arg3, const char* arg4, const char* database,
              const char*) {
    if (static_cast<const AccessControl*>(data)->trustedDepth > 0) return SQLITE_OK;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
        case SQLITE_REINDEX:  // part of CREATE INDEX
            return SQLITE_OK;
        case SQLITE_READ:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            // Writes to sqlite_master outside DDL are refused by SQLite itself (defensive mode
            // keeps writable_schema off); DDL writes it and is checked below.
            return isMain(database) ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_VIEW:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_VIEW:
            return isTemp(database) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            return allowedFunction(arg4) ? SQLITE_OK : SQLITE_DENY;
        default:
            // ATTACH, DETACH (and VACUUM, which attaches), PRAGMA, ALTER TABLE, ANALYZE,
            // triggers, virtual tables, and whatever a later SQLite adds.
            Q_UNUSED(arg3);
            return SQLITE_DENY;
    }
}

void configure(sqlite3* db, int option, int value) {
    int applied = -1;
    if (sqlite3_db_config(db, option, value, &applied) != SQLITE_OK || applied != value)
        throw Error(QStringLiteral("Cannot restrict the connection (option %1)").arg(option));
}

}  // namespace

void restrictToDialect(sqlite3* db, AccessControl* access) {
    configure(db, SQLITE_DBCONFIG_DEFENSIVE, 1);
    configure(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
    configure(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0);
    if (sqlite3_set_authorizer(db, authorize, access) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace db::sqlite
