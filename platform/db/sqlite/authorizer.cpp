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
    "ora_extract", "ora_value_too_large", "ora_is_number", "ora_number_cast", "ora_listagg",
    "ora_single_row", "upper", "lower", "like", "substr", "round", "ifnull", "typeof",
    // Oracle's functions the driver registers under their own names
    "trunc", "mod", "to_number", "to_char", "greatest", "least", "nvl2", "replace", "ltrim",
    "rtrim", "trim", "lpad", "rpad", "translate", "initcap", "ascii", "chr", "concat", "instr",
    "add_months", "last_day", "months_between", "next_day",
    // scalar
    "abs", "ceil", "coalesce", "exp", "floor", "length", "ln", "log", "max", "min", "nullif",
    "power", "sign", "sqrt",
    // aggregate and analytic
    "avg", "count", "sum", "variance", "stddev", "var_samp", "stddev_samp", "var_pop", "stddev_pop",
    "row_number", "rank", "dense_rank", "percent_rank", "cume_dist", "ntile", "lag", "lead",
    "first_value", "last_value", "nth_value"};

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

QString upper(const char* text) {
    return QString::fromUtf8(text ? text : "").toUpper();
}

unsigned privilegeOf(int action) {
    switch (action) {
        case SQLITE_READ:
            return kSelect;
        case SQLITE_INSERT:
            return kInsert;
        case SQLITE_UPDATE:
            return kUpdate;
        default:
            return kDelete;
    }
}

// A table access of a server schema, or of a row policy's view in the temporary database.
int authorizeTable(const AccessControl& access, int action, const char* table, const char* database,
                   const char* accessor) {
    if (isMain(database)) return SQLITE_DENY;
    const unsigned privilege = privilegeOf(action);
    if (!database) {
        // An unqualified name: a server table if a schema holds it, else the session's own.
        const QString schema = access.schemaOf(upper(table));
        if (schema.isEmpty()) return SQLITE_OK;
        const QByteArray schemaName = schema.toUtf8();
        return authorizeTable(access, action, table, schemaName.constData(), accessor);
    }
    if (isTemp(database)) {
        // Session tables and DUAL are the session's own; a row policy's view is reached with
        // the rights on its table.
        const QString name = upper(table);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0 || !access.ownRowsGrantOf(name.left(dot), name.mid(dot + 1))) return SQLITE_OK;
        return access.allows(name.left(dot), name.mid(dot + 1), privilege) ? SQLITE_OK
                                                                           : SQLITE_DENY;
    }
    const QString schema = upper(database), name = upper(table);
    if (const TableGrant* policy = access.ownRowsGrantOf(schema, name)) {
        // Only the policy's view and its trigger reach the table itself.
        if (access.state().administrator) return SQLITE_OK;
        const QString by = upper(accessor);
        if (by != policy->table && by != policy->table + QLatin1String(kOwnRowsDeleteSuffix))
            return SQLITE_DENY;
    }
    return access.allows(schema, name, privilege) ? SQLITE_OK : SQLITE_DENY;
}

// Creating or dropping an object of the temporary database, except the row policies' views.
int authorizeTempObject(const AccessControl& access, const char* name) {
    const QString dotted = upper(name);
    const qsizetype dot = dotted.indexOf(QLatin1Char('.'));
    if (dot >= 0 && access.ownRowsGrantOf(dotted.left(dot), dotted.mid(dot + 1)))
        return SQLITE_DENY;
    return SQLITE_OK;
}

int authorize(void* data, int action, const char* arg3, const char* arg4, const char* database,
              const char* accessor) {
    const auto& access = *static_cast<const AccessControl*>(data);
    if (access.state().serverCodeDepth > 0) return SQLITE_OK;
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
            return authorizeTable(access, action, arg3, database, accessor);
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_VIEW:
            return authorizeTempObject(access, arg3);
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_DROP_TEMP_INDEX:
            return authorizeTempObject(access, arg4);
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
            return SQLITE_DENY;
    }
}

void configure(sqlite3* db, int option, int value) {
    int applied = -1;
    if (sqlite3_db_config(db, option, value, &applied) != SQLITE_OK || applied != value)
        throw Error(QStringLiteral("Cannot restrict the connection (option %1)").arg(option));
}

}  // namespace

AccessControl::AccessControl(const SessionState* state, const std::vector<TableGrant>& grants)
    : state_(state) {
    for (const TableGrant& grant : grants) {
        auto& granted = grant.grantee == TableGrant::Grantee::Role ? role_ : everyLogin_;
        granted[grant.table.toUpper()] |= grant.privileges;
        if (!grant.ownRowsColumn.isEmpty()) ownRows_.push_back(grant);
    }
}

namespace {
bool granted(const QHash<QString, unsigned>& grants, const QString& schema, const QString& table,
             unsigned privilege) {
    return ((grants.value(schema + QLatin1Char('.') + table) |
             grants.value(schema + QStringLiteral(".*"))) &
            privilege) != 0;
}
}  // namespace

bool AccessControl::allows(const QString& schema, const QString& table, unsigned privilege) const {
    if (state_->administrator) return true;
    return granted(everyLogin_, schema, table, privilege) ||
           (state_->roleEnabled && granted(role_, schema, table, privilege));
}

bool AccessControl::mayEverWrite(const QString& schema, const QString& table) const {
    const unsigned writes = kInsert | kUpdate;
    return state_->administrator || granted(everyLogin_, schema, table, writes) ||
           granted(role_, schema, table, writes);
}

const TableGrant* AccessControl::ownRowsGrantOf(const QString& schema, const QString& table) const {
    const QString name = schema + QLatin1Char('.') + table;
    for (const TableGrant& grant : ownRows_)
        if (grant.table.compare(name, Qt::CaseInsensitive) == 0) return &grant;
    return nullptr;
}

void restrictToDialect(sqlite3* db, AccessControl* access) {
    configure(db, SQLITE_DBCONFIG_DEFENSIVE, 1);
    configure(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
    configure(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0);
    if (sqlite3_set_authorizer(db, authorize, access) != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace db::sqlite
