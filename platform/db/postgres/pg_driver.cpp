#include "pg_driver.h"

#include <libpq-fe.h>

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <deque>
#include <map>
#include <optional>

#include "../src/value_text.h"
#include "db/server_extension.h"
#include "pg_errors.h"
#include "rewriter.h"
#include "tokenizer.h"

namespace db::postgres {

namespace {

// Type oids of the built-in types the driver reads and binds.
enum Oid : ::Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kInterval = 1186,
    kNumeric = 1700,
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PgStatement;

// The connection, shared by its statements. One statement at a time streams rows over it;
// before another uses the connection, the streaming one reads its remaining rows into memory.
struct PgHandle {
    PGconn* conn = nullptr;
    PgStatement* streaming = nullptr;
    quint64 nextName = 0;
    QStringList parameterless;
    QStringList sessionTables;

    ~PgHandle() {
        if (conn) PQfinish(conn);
    }
    void settle();
    void checkAlive() const {
        if (PQstatus(conn) == CONNECTION_BAD)
            throw Error(QLatin1String(kConnectionLost), kConnectionLostCode);
    }
    // Runs a statement without parameters nor rows; throws the mapped error.
    void exec(const char* sql) {
        settle();
        checkAlive();
        Result r(PQexec(conn, sql));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw serverError(conn, r.get());
    }
};
using SharedHandle = std::shared_ptr<PgHandle>;

enum class Category { Number, Date, Text, Other };

Category categoryOf(::Oid type) {
    switch (type) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return Category::Number;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return Category::Date;
        case 0:
        case kText:
        case 1043:  // varchar
        case 1042:  // bpchar
        case 19:    // name
        case 705:   // unknown
            return Category::Text;
        default:
            return Category::Other;
    }
}

FieldKind kindOf(::Oid type, int modifier) {
    switch (type) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            return FieldKind::Integer;
        case kFloat4:
        case kFloat8:
            return FieldKind::Float;
        case kNumeric:
            // NUMBER(p) and NUMBER(p,0): typmod is ((precision << 16) | scale) + 4.
            return modifier >= 4 && ((modifier - 4) & 0xffff) == 0 ? FieldKind::Integer
                                                                   : FieldKind::Float;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            return FieldKind::DateTime;
        case kBytea:
            return FieldKind::Blob;
        case kInterval:
            return FieldKind::Float;  // a difference of dates: days, as Oracle gives it
        default:
            return FieldKind::String;
    }
}

// Days of an interval in the sql_standard style: "[-]D H:MM:SS[.f]", "[-]H:MM:SS[.f]", or
// "+D -H:MM:SS" where the signs differ; null when it is none.
std::optional<double> intervalDays(const QByteArray& raw) {
    const QList<QByteArray> parts = raw.trimmed().split(' ');
    if (parts.isEmpty() || parts.size() > 2) return std::nullopt;
    bool ok = true;
    double days = 0;
    bool negative = false;
    QByteArray time = parts.back();
    if (parts.size() == 2) {
        days = parts[0].toDouble(&ok);
        negative = parts[0].startsWith('-');
        if (!ok) return std::nullopt;
    }
    if (time.startsWith('-') || time.startsWith('+')) {
        negative = time.startsWith('-');
        time = time.mid(1);
    }
    const QList<QByteArray> hms = time.split(':');
    if (hms.size() != 3) return std::nullopt;
    double seconds = 0;
    for (const QByteArray& field : hms) {
        seconds = seconds * 60 + field.toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    return days + (negative ? -seconds : seconds) / 86400.0;
}

bool isPlainName(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_'))) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
              c == QLatin1Char('#')))
            return false;
    return true;
}

QVariant numberValue(const char* text, int length, FieldKind kind) {
    const QByteArray raw = QByteArray::fromRawData(text, length);
    if (raw.contains(':')) {
        if (const std::optional<double> days = intervalDays(raw)) return *days;
    }
    bool ok = false;
    if (kind == FieldKind::Integer) {
        if (raw == "t") return qint64(1);
        if (raw == "f") return qint64(0);
        const qint64 i = raw.toLongLong(&ok);
        if (ok) return i;
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(QString::fromUtf8(raw));
    }
    // Beyond 2^53 a double loses digits: such integers stay integers.
    const qint64 i = raw.toLongLong(&ok);
    constexpr qint64 exact = qint64(1) << 53;
    if (ok) return i > exact || i < -exact ? QVariant(i) : QVariant(static_cast<double>(i));
    const double d = raw.toDouble(&ok);
    if (ok) return d;
    if (raw == "NaN") return std::nan("");
    if (raw == "Infinity") return HUGE_VAL;
    if (raw == "-Infinity") return -HUGE_VAL;
    return QString::fromUtf8(raw);
}

// A value bound as text, with the type the server is told (0: the server infers it).
struct Bound {
    QByteArray text;
    bool null = true;
    ::Oid type = 0;
    Category category = Category::Text;
};

[[noreturn]] void throwBindError(const QString& message, int code, const QString& name) {
    throw Error(QStringLiteral("%1 (:%2)").arg(message, name), code);
}

Bound boundValue(const driver::BindValue& value) {
    Bound b;
    switch (value.type) {
        case ParamType::Integer:
            b = {QByteArray::number(value.value.toLongLong()), false, kInt8, Category::Number};
            break;
        case ParamType::Float: {
            const double d = value.value.toDouble();
            if (!std::isfinite(d))
                throwBindError(QStringLiteral("ORA-01426: numeric overflow"), 1426, value.name);
            b = {QByteArray::number(d, 'g', QLocale::FloatingPointShortest), false, kNumeric,
                 Category::Number};
            break;
        }
        case ParamType::String: {
            // Oracle stores the empty string as NULL.
            const QByteArray text = value.value.toString().toUtf8();
            b = {text, text.isEmpty(), kText, Category::Text};
            break;
        }
        case ParamType::DateTime: {
            const QDateTime dt = value.value.toDateTime();
            const int year = dt.date().year();
            if (!dt.isValid() || year < 1 || year > 9999)
                throwBindError(QStringLiteral("ORA-01841: (full) year must be between -4713 and "
                                              "+9999, and not be 0"),
                               1841, value.name);
            b = {dateTimeText(dt).toUtf8(), false, kTimestamp, Category::Date};
            break;
        }
        case ParamType::Null:
        case ParamType::Unknown:
            b = {};
            break;
    }
    return b;
}

// A statement prepared on the server under a name of its own, with the types of its
// parameters as the server settled them.
struct Prepared {
    QByteArray name;
    std::vector<::Oid> parameterTypes;
    std::vector<driver::ColumnInfo> columns;
    std::vector<::Oid> columnTypes;
};

class PgStatement : public driver::Statement {
public:
    PgStatement(SharedHandle handle, dialect::RewriteResult rewritten)
        : handle_(std::move(handle)),
          facts_(std::move(rewritten.facts)),
          sql_(rewritten.sql.toUtf8()) {
        handle_->settle();
        handle_->checkAlive();
        // Prepared with types the server infers. A parameter whose type the statement does not
        // settle (":X IS NULL") is prepared on execution with the bound value's type.
        try {
            untyped_ = prepare(std::vector<::Oid>(facts_.parameters.size(), 0));
        } catch (const Error& e) {
            if (facts_.parameters.isEmpty() || !deferrable(e)) throw;
        }
        if (untyped_) columns_ = untyped_->columns;
        for (const QString& parameter : facts_.dateColumns)
            if (!parameter.isEmpty()) resultParameters_.insert(parameter);
    }

    ~PgStatement() override {
        try {
            close();
            if (PQstatus(handle_->conn) != CONNECTION_OK) return;
            handle_->settle();
            for (const Prepared* p : allPrepared())
                Result(PQexec(handle_->conn, ("DEALLOCATE " + p->name).constData()));
        } catch (...) {
            // A statement that goes away leaves nothing to report.
        }
    }

    void execute(const std::vector<driver::BindValue>& params) override {
        close();
        handle_->settle();
        handle_->checkAlive();
        std::vector<Bound> values = bindValues(params);
        const Prepared& prepared = choose(values);
        columns_ = prepared.columns;
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const Bound& b : values) pointers.push_back(b.null ? nullptr : b.text.constData());
        changes_ = 0;
        PGconn* conn = handle_->conn;
        inTransaction_ = PQtransactionStatus(conn) == PQTRANS_INTRANS;
        if (!PQsendQueryPrepared(conn, prepared.name.constData(), static_cast<int>(values.size()),
                                 pointers.data(), nullptr, nullptr, 0))
            throw serverError(conn, nullptr);
        PQsetSingleRowMode(conn);
        handle_->streaming = this;
        fetch();
    }

    bool hasRow() const override { return static_cast<bool>(row_); }

    void advance() override {
        if (!row_) return;
        row_.reset();
        if (!buffered_.empty()) {
            row_ = std::move(buffered_.front());
            buffered_.pop_front();
            return;
        }
        if (handle_->streaming == this) fetch();
    }

    int columnCount() const override { return static_cast<int>(columns_.size()); }
    const driver::ColumnInfo& column(int index) const override { return columns_.at(index); }

    QVariant value(int index) const override {
        if (!row_ || index < 0 || index >= static_cast<int>(columns_.size()) ||
            index >= PQnfields(row_.get()) || PQgetisnull(row_.get(), 0, index))
            return {};
        const char* text = PQgetvalue(row_.get(), 0, index);
        const int length = PQgetlength(row_.get(), 0, index);
        switch (columns_[index].kind) {
            case FieldKind::Integer:
            case FieldKind::Float:
                return numberValue(text, length, columns_[index].kind);
            case FieldKind::DateTime:
                return dateValue(text, length);
            case FieldKind::Blob: {
                const QByteArray raw(text, length);
                return raw.startsWith("\\x") ? QByteArray::fromHex(raw.mid(2)) : raw;
            }
            case FieldKind::String:
            case FieldKind::Memo:
                return QString::fromUtf8(text, length);
        }
        return {};
    }

    qint64 rowsAffected() const override { return changes_; }

    void close() override {
        row_.reset();
        buffered_.clear();
        if (handle_->streaming != this) return;
        handle_->streaming = nullptr;
        PGconn* conn = handle_->conn;
        // Rows not read are not wanted: a cancelled run ends sooner than one read to its end.
        // Within a transaction a cancel would undo it, so those rows are read and dropped.
        if (!inTransaction_ && PQstatus(conn) == CONNECTION_OK && PQisBusy(conn)) {
            if (PGcancel* cancel = PQgetCancel(conn)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
        }
        while (PGresult* r = PQgetResult(conn)) PQclear(r);
    }

    // Reads the remaining rows into memory, so the connection is free for another statement.
    void buffer() {
        if (handle_->streaming != this) return;
        while (handle_->streaming == this) {
            Result next = nextRow();
            if (!next) break;
            buffered_.push_back(std::move(next));
        }
    }

private:
    static bool deferrable(const Error& e) {
        // Types the server could not settle without the values: ORA-00932 (42P18, 42725,
        // 42804) and ORA-00904 of a function call (42883) that typed values may well resolve.
        return e.code() == 932 || e.code() == 904;
    }

    std::vector<const Prepared*> allPrepared() const {
        std::vector<const Prepared*> all;
        if (untyped_) all.push_back(&*untyped_);
        for (const auto& [signature, p] : typed_) all.push_back(&p);
        return all;
    }

    std::optional<Prepared> prepare(const std::vector<::Oid>& types) {
        PGconn* conn = handle_->conn;
        Prepared p;
        p.name = "vk" + QByteArray::number(++handle_->nextName);
        Result r(PQprepare(conn, p.name.constData(), sql_.constData(),
                           static_cast<int>(types.size()), types.empty() ? nullptr : types.data()));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw serverError(conn, r.get());
        Result d(PQdescribePrepared(conn, p.name.constData()));
        if (!d || PQresultStatus(d.get()) != PGRES_COMMAND_OK) {
            const Error e = serverError(conn, d.get());
            Result(PQexec(conn, ("DEALLOCATE " + p.name).constData()));
            throw e;
        }
        for (int i = 0; i < PQnparams(d.get()); ++i)
            p.parameterTypes.push_back(PQparamtype(d.get(), i));
        for (int i = 0; i < PQnfields(d.get()); ++i) {
            driver::ColumnInfo info;
            info.name = QString::fromUtf8(PQfname(d.get(), i));
            if (!facts_.quotedNames.contains(info.name) && isPlainName(info.name))
                info.name = info.name.toUpper();
            info.kind = kindOf(PQftype(d.get(), i), PQfmod(d.get(), i));
            // A text column of a table is a CLOB; text an expression gives is a string.
            if (PQftype(d.get(), i) == kText && PQftable(d.get(), i) != 0)
                info.kind = FieldKind::Memo;
            p.columns.push_back(std::move(info));
            p.columnTypes.push_back(PQftype(d.get(), i));
        }
        return p;
    }

    std::vector<Bound> bindValues(const std::vector<driver::BindValue>& params) const {
        QHash<QString, const driver::BindValue*> byName;
        for (const driver::BindValue& p : params) byName.insert(p.name, &p);
        std::vector<Bound> values;
        values.reserve(facts_.parameters.size());
        for (const QString& name : facts_.parameters) {
            const auto literal = facts_.literalParameters.constFind(name);
            if (literal != facts_.literalParameters.cend()) {
                values.push_back({literal->toUtf8(), false, kText, Category::Text});
                continue;
            }
            const driver::BindValue* bound = byName.value(name);
            // Oracle refuses to run with a name that was never given a value; NULL is a value.
            if (!bound || bound->type == ParamType::Unknown)
                throwBindError(QStringLiteral("ORA-01008: not all variables bound"), 1008, name);
            values.push_back(boundValue(*bound));
        }
        return values;
    }

    // The server's inferred types fit the values unless a number goes where a date is
    // expected, a date where no date is, or a fraction where an integer is: those parameters
    // take the value's own type.
    static bool fits(::Oid inferred, const Bound& b, bool fractional) {
        if (b.null) return true;
        const Category c = categoryOf(inferred);
        if (b.category == Category::Date) return c == Category::Date;
        if (b.category == Category::Number) {
            if (c == Category::Date) return false;
            if (fractional && (inferred == kInt2 || inferred == kInt4 || inferred == kInt8))
                return false;
        }
        return true;
    }

    const Prepared& choose(const std::vector<Bound>& values) {
        std::vector<::Oid> types(values.size(), 0);
        bool adjusted = false;
        for (size_t i = 0; i < values.size(); ++i) {
            const bool fractional =
                values[i].category == Category::Number && values[i].text.contains('.');
            // A parameter that is a result column ("SELECT :D P_D") has the value's type, as
            // the embedded server reports it.
            const bool resultColumn =
                i < static_cast<size_t>(facts_.parameters.size()) &&
                resultParameters_.contains(facts_.parameters[static_cast<qsizetype>(i)]);
            if (untyped_ && i < untyped_->parameterTypes.size()) {
                types[i] = untyped_->parameterTypes[i];
                if (!fits(types[i], values[i], fractional) ||
                    (resultColumn && !values[i].null && values[i].category != Category::Text &&
                     categoryOf(types[i]) == Category::Text)) {
                    types[i] = values[i].type;
                    adjusted = true;
                }
            } else if (!values[i].null && values[i].category != Category::Text) {
                types[i] = values[i].type;
            }
        }
        if (untyped_ && !adjusted) return *untyped_;
        QByteArray signature;
        for (::Oid t : types) signature += QByteArray::number(t) + ',';
        auto found = typed_.find(signature);
        if (found != typed_.end()) return found->second;
        std::optional<Prepared> p;
        try {
            p = prepare(types);
        } catch (const Error& e) {
            // Text and NULL still untyped where the statement settles no type: as text.
            if (untyped_ || !deferrable(e)) throw;
            for (::Oid& t : types)
                if (t == 0) t = kText;
            p = prepare(types);
        }
        return typed_.emplace(signature, std::move(*p)).first->second;
    }

    Result nextRow() {
        PGconn* conn = handle_->conn;
        for (;;) {
            Result r(PQgetResult(conn));
            if (!r) {
                handle_->streaming = nullptr;
                return {};
            }
            switch (PQresultStatus(r.get())) {
                case PGRES_SINGLE_TUPLE:
                    return r;
                case PGRES_TUPLES_OK:
                    break;  // the end of the rows; the next result is null
                case PGRES_COMMAND_OK:
                    changes_ += QByteArray(PQcmdTuples(r.get())).toLongLong();
                    break;
                default: {
                    const Error e = serverError(conn, r.get());
                    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
                    handle_->streaming = nullptr;
                    throw e;
                }
            }
        }
    }

    void fetch() { row_ = nextRow(); }

    QVariant dateValue(const char* text, int length) const {
        QByteArray raw(text, length);
        const auto cached = dates_.constFind(raw);
        if (cached != dates_.cend()) return *cached;
        // Whole seconds of a timestamp, without a zone offset.
        QByteArray plain = raw.left(19);
        const QDateTime dt = parseDateTimeText(QString::fromLatin1(plain));
        if (!dt.isValid()) return QString::fromUtf8(raw);
        dates_.insert(raw, dt);
        return dt;
    }

    SharedHandle handle_;
    dialect::RewriteFacts facts_;
    QByteArray sql_;
    std::optional<Prepared> untyped_;
    std::map<QByteArray, Prepared> typed_;
    QSet<QString> resultParameters_;  // parameters that are result columns
    std::vector<driver::ColumnInfo> columns_;
    Result row_;
    std::deque<Result> buffered_;
    mutable QHash<QByteArray, QDateTime> dates_;
    qint64 changes_ = 0;
    bool inTransaction_ = false;
};

void PgHandle::settle() {
    if (streaming) streaming->buffer();
}

// The steps of an anonymous block (or of a text of several statements), run in order: all or
// nothing.
class PgSteps : public driver::Statement {
public:
    PgSteps(SharedHandle handle, std::vector<dialect::RewriteResult> steps)
        : handle_(std::move(handle)) {
        for (dialect::RewriteResult& step : steps)
            steps_.push_back(std::make_unique<PgStatement>(handle_, std::move(step)));
    }

    void execute(const std::vector<driver::BindValue>& params) override {
        close();
        handle_->settle();
        handle_->checkAlive();
        const bool nested = PQtransactionStatus(handle_->conn) != PQTRANS_IDLE;
        handle_->exec(nested ? "SAVEPOINT vorka_block" : "BEGIN");
        changes_ = 0;
        try {
            for (size_t k = 0; k < steps_.size(); ++k) {
                PgStatement& step = *steps_[k];
                step.execute(params);
                if (k + 1 < steps_.size()) {
                    while (step.hasRow()) step.advance();
                    changes_ += step.rowsAffected();
                    step.close();
                } else {
                    step.buffer();  // the connection is needed to end the block
                    changes_ += step.rowsAffected();
                }
            }
        } catch (...) {
            try {
                handle_->exec(nested ? "ROLLBACK TO vorka_block" : "ROLLBACK");
                if (nested) handle_->exec("RELEASE vorka_block");
            } catch (const Error&) {
                // The step's own error is the one to report.
            }
            throw;
        }
        handle_->exec(nested ? "RELEASE vorka_block" : "COMMIT");
    }
    bool hasRow() const override { return !steps_.empty() && steps_.back()->hasRow(); }
    void advance() override {
        if (!steps_.empty()) steps_.back()->advance();
    }
    int columnCount() const override { return steps_.empty() ? 0 : steps_.back()->columnCount(); }
    const driver::ColumnInfo& column(int index) const override {
        if (steps_.empty()) throw Error(QStringLiteral("The statement returns no columns"));
        return steps_.back()->column(index);
    }
    QVariant value(int index) const override {
        return steps_.empty() ? QVariant() : steps_.back()->value(index);
    }
    qint64 rowsAffected() const override { return changes_; }
    void close() override {
        for (auto& step : steps_) step->close();
    }

private:
    SharedHandle handle_;
    std::vector<std::unique_ptr<PgStatement>> steps_;
    qint64 changes_ = 0;
};

class PgConnection : public driver::Connection {
public:
    explicit PgConnection(SharedHandle handle) : handle_(std::move(handle)) {}

    std::unique_ptr<driver::Statement> prepare(const QString& sql) override {
        dialect::RewriteResult rewritten = dialect::rewriteStatement(
            sql, handle_->parameterless, dialect::Target::Postgres, handle_->sessionTables);
        if (!rewritten.steps.empty())
            return std::make_unique<PgSteps>(handle_, std::move(rewritten.steps));
        bool empty = true;
        for (const dialect::Token& t : dialect::tokenize(rewritten.sql))
            empty = empty && (t.isTrivia() || t.isSymbol(QLatin1StringView(";")));
        if (empty) throw Error(QStringLiteral("ORA-00900: invalid SQL statement"), 900);
        return std::make_unique<PgStatement>(handle_, std::move(rewritten));
    }

    void* nativeHandle() const override { return handle_->conn; }
    bool lost() const override { return PQstatus(handle_->conn) == CONNECTION_BAD; }

private:
    SharedHandle handle_;
};

// Runs a query with text parameters and returns its first value, or a null QString.
QString queryValue(PGconn* conn, const char* sql, const std::vector<QByteArray>& args = {}) {
    std::vector<const char*> values;
    for (const QByteArray& a : args) values.push_back(a.constData());
    Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                          nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) throw serverError(conn, r.get());
    if (status != PGRES_TUPLES_OK || PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0))
        return {};
    return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
}

void noNotices(void*, const char*) {}

}  // namespace

bool isServerUri(const QString& serverName) {
    const QString name = serverName.trimmed();
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString uriForDisplay(const QString& uri) {
    QUrl url(uri.trimmed());
    if (!url.isValid()) return QStringLiteral("postgresql://…");
    url.setPassword(QString());
    QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("password"))) {
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
    }
    return url.toString();
}

std::unique_ptr<driver::Connection> openConnection(const ParamList& params) {
    const sqlite::ServerExtension* ext = sqlite::requireServerExtension();
    const QString server = params.value(QStringLiteral("SERVER NAME")).trimmed();
    const QString shown = uriForDisplay(server);
    // Logins are server roles named in capitals, as the embedded server compares them.
    const QByteArray user = params.value(QStringLiteral("USER NAME")).trimmed().toUpper().toUtf8();
    QByteArray password = params.value(QStringLiteral("PASSWORD")).toUtf8();
    const QByteArray uri = server.toUtf8();
    std::vector<const char*> keys = {"dbname", "options", "application_name", "client_encoding",
                                     "connect_timeout"};
    // Oracle's functions found first; Oracle's literals: a backslash in a string is a
    // backslash, so a quoted word stays one string whatever it holds.
    std::vector<const char*> values = {
        uri.constData(),
        "-c search_path=oracle,pg_catalog,public -c DateStyle=ISO,YMD "
        "-c IntervalStyle=sql_standard -c standard_conforming_strings=on",
        "vorka", "UTF8", "10"};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    auto handle = std::make_shared<PgHandle>();
    handle->conn = PQconnectdbParams(keys.data(), values.data(), 1);
    password.fill('\0');
    if (!handle->conn) throw Error(QStringLiteral("out of memory"));
    if (PQstatus(handle->conn) != CONNECTION_OK)
        throw connectError(QString::fromUtf8(PQerrorMessage(handle->conn)), shown);
    PQsetNoticeProcessor(handle->conn, noNotices, nullptr);
    PGconn* conn = handle->conn;
    // Dates travel as local times without a zone, as on the embedded server; SYSDATE reads the
    // server's clock in the client's zone.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            queryValue(conn, "SELECT set_config('TimeZone', $1, false)", {zone});
        } catch (const Error&) {
            // A zone the server does not know keeps the server's own.
        }
    }
    if (!queryValue(conn, "SELECT to_regprocedure('vorka.inicia_sessao()')").isEmpty())
        queryValue(conn, "CALL vorka.inicia_sessao()");

    handle->parameterless = ext->parameterlessFunctions();
    for (const sqlite::SessionTable& table : ext->sessionTables())
        handle->sessionTables << table.name.toUpper();
    return std::make_unique<PgConnection>(std::move(handle));
}

}  // namespace db::postgres
