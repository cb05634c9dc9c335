// Only the Oracle dialect reaches SQLite, and a login reaches only what its grants open: once
// the engine has set a connection up, an authorizer refuses whatever raw SQLite offers beyond
// what the dialect and the server need, and every table access the server's grants do not
// allow; defensive mode protects the schema files. A refused statement fails at preparation
// with "ORA-01031: insufficient privileges" and changes nothing.
#pragma once

#include <sqlite3.h>

#include <QHash>
#include <QString>
#include <vector>

#include "db/server_extension.h"

namespace db::sqlite {

// A row policy's view has the table's dotted name; its delete trigger this suffix.
inline constexpr const char* kOwnRowsDeleteSuffix = "#DELETE";

// Per connection: the session whose rights apply and the server's grants.
class AccessControl {
public:
    // `state` outlives this object.
    AccessControl(const SessionState* state, const std::vector<TableGrant>& grants);

    // Whether the session may do `privilege` (a TablePrivilege) on SCHEMA.TABLE.
    bool allows(const QString& schema, const QString& table, unsigned privilege) const;
    // Whether the session may insert into or update SCHEMA.TABLE, now or once it enables the
    // role.
    bool mayEverWrite(const QString& schema, const QString& table) const;
    // The row policies: tables a login reaches only through its view of its own rows, by
    // dotted name in capitals.
    const std::vector<TableGrant>& ownRowsGrants() const { return ownRows_; }
    // The row policy of SCHEMA.TABLE, if it has one.
    const TableGrant* ownRowsGrantOf(const QString& schema, const QString& table) const;

    const SessionState& state() const { return *state_; }

    // The schema an unqualified table name resolves to (the first attached schema holding
    // it), or empty; set once the schemas are attached. SQLite names the schema as written
    // when a statement reads no column of a table ("SELECT COUNT(*) FROM T").
    void setTableSchemas(QHash<QString, QString> schemaOfTable) {
        schemaOfTable_ = std::move(schemaOfTable);
    }
    QString schemaOf(const QString& table) const { return schemaOfTable_.value(table); }

private:
    const SessionState* state_;
    QHash<QString, unsigned> role_;        // "SCHEMA.TABLE" or "SCHEMA.*"
    QHash<QString, unsigned> everyLogin_;  // the same, granted without the role
    std::vector<TableGrant> ownRows_;
    QHash<QString, QString> schemaOfTable_;  // table name -> schema, both in capitals
};

// Turns defensive mode on, extension loading and fts3_tokenizer off, and installs the
// authorizer. Called last when a connection opens, so that the engine's own set-up (ATTACH of
// the schema files, PRAGMAs, schema creation, login) is not checked. `access` outlives `db`.
// Throws db::Error when SQLite refuses a setting.
void restrictToDialect(sqlite3* db, AccessControl* access);

}  // namespace db::sqlite
