// Public interface of the database engine: sessions owning connection handles, Database
// components found by alias, and Query data sets with named parameters and typed fields.
// Qt Core types carry values; the engine links no GUI module.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

// Every engine or server failure. what() carries the server's message as UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, int code = 0);
    QString message() const { return message_; }
    int code() const { return code_; }

private:
    QString message_;
    int code_;
};

// Field kinds follow the declared column type: DATE/TIMESTAMP -> DateTime; NUMBER(p) and
// NUMBER(p,0), INTEGER -> Integer; NUMBER, NUMBER(p,s), FLOAT -> Float; CLOB/LONG -> Memo;
// BLOB/RAW -> Blob; text types -> String. An expression has no declared type: it is DateTime
// when it is SYSDATE, TO_DATE, a DATE literal or a parameter bound as a date; Float when its
// first value is a number (an integral NUMBER may therefore read as Float); String otherwise.
// asString/asInteger/asFloat work on every numeric field; numbers print as "1", not "1.0".
enum class FieldKind { String, Integer, Float, DateTime, Memo, Blob };
enum class ParamType { Unknown, Float, Integer, String, DateTime, Null };

// Word-sized, opaque handle of an open connection, as passed across the plug-in boundary.
using Handle = std::uintptr_t;

// "NAME=VALUE" lines; names compared without regard to case, the first match wins.
class ParamList {
public:
    ParamList() = default;
    explicit ParamList(QStringList lines) : lines_(std::move(lines)) {}
    static ParamList fromText(const QString& text);  // CR LF or LF separated
    const QStringList& lines() const { return lines_; }
    QString value(const QString& name) const;  // empty when missing
    bool contains(const QString& name) const;

private:
    QStringList lines_;
};

namespace driver {
class Connection;
}

// An engine session owns the connection handles opened through it.
class Session {
public:
    static Session& defaultSession();           // named "Default"
    static Session* find(const QString& name);  // by name, without regard to case
    explicit Session(QString name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString name() const { return name_; }
    // Opens a connection with the driver named by "DRIVER" (default the embedded server).
    Handle open(const ParamList& params);
    // Opens a connection with the administrator's rights on `server` (a server directory or a
    // PostgreSQL URI naming a superuser), for loading data; see
    // driver::openAdministratorConnection.
    Handle openAdministrator(const QString& server);
    void close(Handle handle);
    bool owns(Handle handle) const;
    driver::Connection& connection(Handle handle) const;  // throws Error when not owned

private:
    QString name_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Query;

// A database component registered under its alias; found without regard to case.
class Database {
public:
    explicit Database(const QString& alias);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static Database* find(const QString& alias);

    QString alias() const { return alias_; }
    QString driverName() const { return driverName_; }
    void setDriverName(const QString& name) { driverName_ = name; }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    QString sessionName() const { return sessionName_; }
    void setSessionName(const QString& name) { sessionName_ = name; }

    const ParamList& params() const { return params_; }
    void setParams(const ParamList& params);  // throws Error while attached or connected

    // Attaching runs no after-connect handler; detaching never closes the host's connection.
    void attach(Handle handle);  // "Database handle owned by a different session"
    void detach();
    Handle handle() const { return handle_; }
    bool attached() const { return handle_ != 0 && !ownsConnection_; }
    bool connected() const { return handle_ != 0; }

    void open();   // connects by itself from the parameter list, then runs afterConnect
    void close();  // closes the data sets, then its own connection or the attachment
    void closeDataSets();

    // The live connection; connects by itself first when neither attached nor connected, and
    // again when the server dropped the connection it had opened by itself.
    driver::Connection& connection();

    std::function<void(Database&)> afterConnect;

private:
    friend class Query;
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);

    QString alias_;
    QString driverName_ = QStringLiteral("ORACLE");
    QString sessionName_ = QStringLiteral("Default");
    bool loginPrompt_ = false;
    ParamList params_;
    Handle handle_ = 0;
    bool ownsConnection_ = false;
    std::vector<Query*> dataSets_;
};

class Field {
public:
    QString name() const;
    FieldKind kind() const;
    bool isNull() const;
    QVariant value() const;    // QString, qint64, double, QDateTime, QByteArray or null
    QString asString() const;  // as text/format.h prints the value: short date, decimal separator
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

private:
    friend class Query;
    Field(const Query* query, int index) : query_(query), index_(index) {}
    const Query* query_;
    int index_;
};

class Param {
public:
    QString name() const { return name_; }
    ParamType type() const { return type_; }
    QVariant value() const { return value_; }
    bool isNull() const { return type_ == ParamType::Null || type_ == ParamType::Unknown; }
    void setAsFloat(double v);
    void setAsInteger(qint64 v);
    void setAsString(const QString& v);
    void setAsDateTime(const QDateTime& v);
    void clear();  // null

private:
    friend class Query;
    explicit Param(QString name) : name_(std::move(name)) {}
    QString name_;
    ParamType type_ = ParamType::Unknown;
    QVariant value_;
};

// A statement held as lines, with named (":NAME", ":1") parameters and a row set.
class Query {
public:
    Query();
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setDatabaseName(const QString& alias);
    QString databaseName() const { return databaseName_; }

    QStringList& sql();  // editing the text closes the query and re-reads the parameters
    void setSql(const QStringList& lines);
    QString sqlText() const;

    int paramCount() const;
    Param& param(int index);
    Param& paramByName(const QString& name);  // case-insensitive; throws Error when unknown
    Param* findParam(const QString& name);

    // A unidirectional query streams rows without keeping them; First() is then not allowed
    // after Next().
    void setUniDirectional(bool on);

    void open();
    void close();
    void execSQL();
    bool active() const;

    void first();
    void next();
    void prior();  // back one row of the kept rows; throws Error when unidirectional
    bool eof() const;
    bool bof() const;
    int recordNo() const;     // 0-based
    int recordCount() const;  // rows fetched so far when unidirectional

    int fieldCount() const;
    Field field(int index) const;
    Field fieldByName(const QString& name) const;  // case-insensitive; throws Error
    int fieldIndex(const QString& name) const;     // -1 when missing

    std::function<void(Query&)> afterOpen;

private:
    friend class Field;
    friend class Database;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QString databaseName_;
};

// Binds a data-aware consumer (a grid, a report pipeline, a lookup list) to a data set.
class DataSource {
public:
    explicit DataSource(Query* dataSet = nullptr) : dataSet_(dataSet) {}
    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q) { dataSet_ = q; }

private:
    Query* dataSet_;
};

// Dates as the host counts them: days since 1899-12-30, time of day as the fraction.
double toDayCount(const QDateTime& dt);
QDateTime fromDayCount(double days);

}  // namespace db
