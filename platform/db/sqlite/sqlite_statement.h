// A rewritten Oracle-dialect statement prepared on SQLite: binds parameters by name and
// exposes typed result rows.
#pragma once

#include <sqlite3.h>

#include <QDateTime>
#include <QHash>
#include <memory>
#include <string>
#include <vector>

#include "authorizer.h"
#include "db/driver.h"
#include "db/sqlite_handles.h"
#include "dialect_functions.h"
#include "rewriter.h"

namespace db::sqlite {

// The SQLite connection and the state its functions read; shared with every statement so
// neither outlives the other.
struct DatabaseHandle {
    ConnectionContext context;
    std::unique_ptr<AccessControl> access;  // set once the connection is restricted
    // Declared last, so closed first: the connection's functions read `context` until then.
    ConnectionPtr connection;

    sqlite3* db() const { return connection.get(); }
};
using SharedHandle = std::shared_ptr<DatabaseHandle>;

// The server's message of the connection's last error, as a db::Error; a statement the
// authorizer refused gives ORA-01031.
Error sqliteError(sqlite3* db);
[[noreturn]] void throwSqliteError(sqlite3* db);

// Binds `params` to the named parameters of `stmt`, and `sysdate` to the rewritten SYSDATE.
// Throws ORA-01008 for a parameter without a value (absent, or of type Unknown) and a
// db::Error for a value the server cannot hold.
void bindParameters(sqlite3* db, sqlite3_stmt* stmt, const std::vector<driver::BindValue>& params,
                    const QByteArray& sysdate);

// A column's last text and its conversion, reused while the rows repeat it.
struct RepeatedText {
    std::string bytes;  // UTF-8, as SQLite gave it
    QString text;
    bool valid = false;
};

class SqlStatement : public driver::Statement {
public:
    // Rewrites and prepares `oracleSql`; throws db::Error with the server's message.
    SqlStatement(SharedHandle handle, const QString& oracleSql);
    ~SqlStatement() override;

    void execute(const std::vector<driver::BindValue>& params) override;
    // Runs with the SYSDATE of an enclosing statement: a step of an anonymous block.
    void run(const std::vector<driver::BindValue>& params, const QByteArray& sysdate);
    bool hasRow() const override { return hasRow_; }
    void advance() override;
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    const driver::ColumnInfo& column(int index) const override { return columns_.at(index); }
    QVariant value(int index) const override;
    qint64 rowsAffected() const override { return changes_; }
    void close() override;

private:
    void step(sqlite3_stmt* stmt);
    void describeColumns(const std::vector<driver::BindValue>& params);

    SharedHandle handle_;
    dialect::RewriteFacts facts_;
    // Date texts already converted: a local QDateTime costs a time-zone lookup, and report
    // rows repeat the same few dates.
    mutable QHash<QByteArray, QDateTime> dates_;
    mutable std::vector<RepeatedText> repeated_;  // one per result column
    std::vector<StatementPtr> statements_;        // all run in order; the last gives the rows
    std::vector<driver::ColumnInfo> columns_;
    bool readsSysdate_ = false;  // the server's clock is read only for statements that need it
    bool hasRow_ = false;
    qint64 changes_ = 0;
};

// SQLite's value as the engine hands it out for a column of `kind`; `dates` caches the
// conversion of date texts, `repeated` the column's last text.
QVariant columnValue(sqlite3_stmt* stmt, int index, FieldKind kind,
                     QHash<QByteArray, QDateTime>* dates = nullptr,
                     RepeatedText* repeated = nullptr);

}  // namespace db::sqlite
