// Driver interface behind db::Session: a connection prepares statements, a statement runs
// with bound values and exposes its result rows one at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/db.h"

namespace db::driver {

// One parameter value, its name in capitals without the colon ("DATA_INICIAL", "1").
// ParamType::Unknown means never given a value: the statement then fails with ORA-01008.
struct BindValue {
    QString name;
    ParamType type = ParamType::Null;
    QVariant value;
};

struct ColumnInfo {
    QString name;
    FieldKind kind = FieldKind::String;
};

// A prepared statement; reusable: execute() may be called again after close().
class Statement {
public:
    virtual ~Statement() = default;
    // Runs the statement and moves to its first result row, if any.
    virtual void execute(const std::vector<BindValue>& params) = 0;
    virtual bool hasRow() const = 0;
    virtual void advance() = 0;  // next result row; hasRow() is false past the last one
    virtual int columnCount() const = 0;
    virtual const ColumnInfo& column(int index) const = 0;
    // Value of the current row, typed by the column kind: QString (String, Memo), qint64
    // (Integer), double (Float; qint64 for an integer beyond 2^53, which a double would
    // change), QDateTime (DateTime), QByteArray (Blob), or null.
    virtual QVariant value(int index) const = 0;
    virtual qint64 rowsAffected() const = 0;
    virtual void close() = 0;  // ends the run, keeps the statement prepared
};

class Connection {
public:
    virtual ~Connection() = default;
    // Prepares a statement of the driver's dialect; throws Error with the server's message.
    virtual std::unique_ptr<Statement> prepare(const QString& sql) = 0;
    // The underlying native handle (sqlite3* for the embedded driver, opened without SQLite's
    // per-call lock: one thread at a time, as the connection itself).
    virtual void* nativeHandle() const = 0;
    // True once the server has dropped the connection: every statement fails from then on.
    virtual bool lost() const { return false; }
};

// A connection of the driver that the "DRIVER" parameter names (the embedded driver when it
// names none). Throws Error for an unknown driver, and with the server's message when the
// server or the login is refused.
std::unique_ptr<Connection> openConnection(const ParamList& params);

// A connection with the server administrator's rights, for loading data: on a server directory
// the server's own (no login; every table of the server), on a PostgreSQL URI those of the
// role the URI names (a superuser's). The dialect is the same as a login's.
std::unique_ptr<Connection> openAdministratorConnection(const QString& server);

// Names of the parameters of a statement in the engine's dialect (":NAME", ":1"), without the
// colon, as written, in order of appearance, repeats included. Comments and quoted text hold
// none.
QStringList parameterNames(const QString& sql);

}  // namespace db::driver
