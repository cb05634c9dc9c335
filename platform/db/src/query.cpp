/*
 * Runs SQL statements with named parameters and presents their rows through a cursor. open() and
 * execSQL() both go through Impl::run, which prepares or reuses the driver statement, binds the
 * parameters and executes it. By default open() copies the whole result into memory and closes the
 * statement; a unidirectional query keeps it open and reads the current row straight from it.
 * Changing the text, the alias or the mode closes the query first. A Field refers back to its
 * query and converts the current row's value on request.
 */
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "db/census.h"
#include "db/db.h"
#include "db/driver.h"
#include "fault_hook.h"
#include "text/format.h"
#include "value_text.h"

namespace db {

// ---------------------------------------------------------------------------------------
// Param

void Param::setAsFloat(double v) {
    type_ = ParamType::Float;
    value_ = v;
}
void Param::setAsInteger(qint64 v) {
    type_ = ParamType::Integer;
    value_ = v;
}
void Param::setAsString(const QString& v) {
    type_ = ParamType::String;
    value_ = v;
}
void Param::setAsDateTime(const QDateTime& v) {
    // An invalid date is stored as an explicit null, so it is bound as a null and not as a broken
    // date.
    type_ = v.isValid() ? ParamType::DateTime : ParamType::Null;
    value_ = v.isValid() ? QVariant(v) : QVariant();
}
// Null is a set value, unlike the Unknown type of a parameter that was never set.
void Param::clear() {
    type_ = ParamType::Null;
    value_ = QVariant();
}

// ---------------------------------------------------------------------------------------
// Census of open data sets

namespace {
struct OpenDataSets {
    std::mutex mutex;
    // Plain pointers, valid because close() takes a query out and the destructor calls close().
    std::vector<const Query*> queries;  // in order of opening
};

OpenDataSets& openRegistry() {
    static OpenDataSets registry;
    return registry;
}

void countOpen(const Query* query) {
    OpenDataSets& r = openRegistry();
    std::lock_guard lock(r.mutex);
    r.queries.push_back(query);
}

void countClosed(const Query* query) {
    OpenDataSets& r = openRegistry();
    std::lock_guard lock(r.mutex);
    r.queries.erase(std::remove(r.queries.begin(), r.queries.end(), query), r.queries.end());
}
}  // namespace

int openDataSetCount() {
    OpenDataSets& r = openRegistry();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.queries.size());
}

QStringList openDataSets() {
    OpenDataSets& r = openRegistry();
    std::lock_guard lock(r.mutex);
    QStringList texts;
    // simplified() folds line breaks and runs of blanks into single spaces before the cut to 80
    // characters, so a statement written over several lines stays on one.
    for (const Query* query : r.queries) texts << query->sqlText().simplified().left(80);
    return texts;
}

// ---------------------------------------------------------------------------------------
// Query

struct Query::Impl {
    QStringList lines;
    QStringList parsedLines;  // the text the parameter list was read from
    bool parsed = false;
    std::vector<std::unique_ptr<Param>> params;
    bool uniDirectional = false;

    Database* database = nullptr;  // while open
    // Handle and text that `statement` was prepared for; run() prepares again when either differs.
    Handle preparedOn = 0;
    QString preparedText;
    std::unique_ptr<driver::Statement> statement;

    bool active = false;
    std::vector<driver::ColumnInfo> columns;
    std::vector<std::vector<QVariant>> rows;  // kept rows, unless unidirectional
    // Counted from 0, and also 0 for an empty result, so eof has to be checked before the row is
    // used.
    int recordNo = 0;
    int fetched = 0;  // rows seen so far when unidirectional
    bool eof = true;
    bool bof = true;

    void ensureParams();
    std::vector<driver::BindValue> bindValues();
    driver::Statement& run(const QString& alias, const QString& text);
    QVariant value(int index) const;
};

// Rebuilds the Param objects when the text has changed. A Param pointer or reference obtained
// before an edit therefore dangles once the parameters are next asked for.
void Query::Impl::ensureParams() {
    // sql() hands out a reference to the lines, so an edit is noticed only by comparing them with
    // the text parsed last.
    if (parsed && parsedLines == lines) return;
    QHash<QString, const Param*> previous;  // by name in capitals
    std::vector<std::unique_ptr<Param>> old = std::move(params);
    // `previous` points into `old`, which has to live until the loop below has copied the values.
    for (const auto& p : old) previous.insert(p->name().toUpper(), p.get());
    params.clear();
    QSet<QString> seen;
    for (const QString& name : driver::parameterNames(lines.join(QLatin1Char('\n')))) {
        const QString key = name.toUpper();
        // Names differing only in case are one parameter: ":id" and ":ID" give a single Param,
        // spelled as it first appears.
        if (seen.contains(key)) continue;
        seen.insert(key);
        auto param = std::unique_ptr<Param>(new Param(name));
        // Values of parameters that keep their name survive an edit of the text.
        if (const Param* kept = previous.value(key)) {
            param->type_ = kept->type_;
            param->value_ = kept->value_;
        }
        params.push_back(std::move(param));
    }
    parsedLines = lines;
    parsed = true;
}

std::vector<driver::BindValue> Query::Impl::bindValues() {
    ensureParams();
    std::vector<driver::BindValue> values;
    values.reserve(params.size());
    // A parameter never set keeps the type Unknown: the driver refuses to run without it.
    for (const auto& p : params) values.push_back({p->name().toUpper(), p->type(), p->value()});
    return values;
}

// Leaves the statement executed and sets `database` only on success. The caller has to close the
// statement, at once or when the query closes.
driver::Statement& Query::Impl::run(const QString& alias, const QString& text) {
    Database* db = Database::find(alias);
    if (!db) throw Error(QStringLiteral("Database \"%1\" not found").arg(alias));
    driver::Connection& connection = db->connection();
    // Session handles are not reused within the process, so a new handle means another connection,
    // on which the old statement cannot run.
    if (!statement || preparedOn != db->handle() || preparedText != text) {
        // If prepare() throws, `statement` stays empty and the next run prepares again.
        statement.reset();
        statement = connection.prepare(text);
        preparedOn = db->handle();
        preparedText = text;
    }
    detail::beforeStatement(text);
    try {
        statement->execute(bindValues());
    } catch (...) {
        // The statement object is kept after a failed execution, so a retry with the same text and
        // handle skips the preparation.
        statement->close();
        throw;
    }
    database = db;
    return *statement;
}

// Gives a null value rather than an error for a closed query, a bad column index or a missing row.
QVariant Query::Impl::value(int index) const {
    if (!active || index < 0 || index >= static_cast<int>(columns.size())) return {};
    if (uniDirectional)
        return statement && statement->hasRow() ? statement->value(index) : QVariant();
    if (recordNo < 0 || recordNo >= static_cast<int>(rows.size())) return {};
    return rows[recordNo][index];
}

Query::Query() : impl_(std::make_unique<Impl>()) {}

Query::~Query() {
    close();
}

void Query::setDatabaseName(const QString& alias) {
    close();
    databaseName_ = alias;
}

// Closes the query even if the caller only reads the lines, since the returned reference allows
// edits that would no longer match the open rows.
QStringList& Query::sql() {
    close();
    return impl_->lines;
}

void Query::setSql(const QStringList& lines) {
    close();
    impl_->lines = lines;
}

QString Query::sqlText() const {
    return impl_->lines.join(QLatin1Char('\n'));
}

int Query::paramCount() const {
    impl_->ensureParams();
    return static_cast<int>(impl_->params.size());
}

Param& Query::param(int index) {
    impl_->ensureParams();
    if (index < 0 || index >= static_cast<int>(impl_->params.size()))
        throw Error(QStringLiteral("Parameter index %1 out of range").arg(index));
    return *impl_->params[index];
}

Param* Query::findParam(const QString& name) {
    impl_->ensureParams();
    // A leading colon is accepted, so ":ID" and "id" find the same parameter.
    QString wanted = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (const auto& p : impl_->params)
        if (p->name().compare(wanted, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name)) return *p;
    throw Error(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

void Query::setUniDirectional(bool on) {
    close();
    impl_->uniDirectional = on;
}

void Query::open() {
    // An open query is not run again; to see fresh rows, call close() first.
    if (impl_->active) return;
    Impl& d = *impl_;
    driver::Statement& statement = d.run(databaseName_, sqlText());
    d.columns.clear();
    // The columns are copied because the statement is closed below when the rows are kept, while
    // the fields still need names and kinds.
    for (int i = 0; i < statement.columnCount(); ++i) d.columns.push_back(statement.column(i));
    d.rows.clear();
    if (d.uniDirectional) {
        // execute() already stands on the first row if there is one, so no advance() is needed
        // before reading it.
        d.fetched = statement.hasRow() ? 1 : 0;
        d.eof = !statement.hasRow();
    } else {
        // Fetching can fail midway. The rows read so far are then dropped and the query stays
        // inactive, so a partial result is never shown.
        try {
            const int n = statement.columnCount();
            for (; statement.hasRow(); statement.advance()) {
                std::vector<QVariant> row;
                row.reserve(n);
                for (int i = 0; i < n; ++i) row.push_back(statement.value(i));
                d.rows.push_back(std::move(row));
            }
        } catch (...) {
            statement.close();
            d.rows.clear();
            throw;
        }
        statement.close();
        d.eof = d.rows.empty();
    }
    d.recordNo = 0;
    d.bof = true;
    d.active = true;
    countOpen(this);
    d.database->registerDataSet(this);
    // Runs last, when the query is active and registered, so the callback can already read fields
    // or move the cursor.
    if (afterOpen) afterOpen(*this);
}

// Does nothing on a query that is not open, so the setters and the destructor can call it freely.
void Query::close() {
    Impl& d = *impl_;
    if (!d.active) return;
    // Cleared first so that a nested close() returns at once.
    d.active = false;
    countClosed(this);
    // The statement is closed but not destroyed; reopening with the same text on the same handle
    // reuses it.
    if (d.statement) d.statement->close();
    d.rows.clear();
    // clear() keeps the vector's capacity; this asks for the memory of a large result back.
    d.rows.shrink_to_fit();
    d.columns.clear();
    d.eof = d.bof = true;
    d.recordNo = 0;
    d.fetched = 0;
    if (d.database) d.database->unregisterDataSet(this);
    d.database = nullptr;
}

void Query::execSQL() {
    close();
    impl_->run(databaseName_, sqlText()).close();
    // The query never becomes active here and is not registered with the database, so the pointer
    // set by run() is dropped again.
    impl_->database = nullptr;
}

bool Query::active() const {
    return impl_->active;
}

void Query::first() {
    Impl& d = *impl_;
    if (!d.active) throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (d.uniDirectional) {
        // Allowed only while the cursor is still on the first row or the result is empty. With a
        // single row, next() leaves recordNo at 0 but sets eof with fetched at 1, and the second
        // test catches that.
        if (d.recordNo != 0 || (d.eof && d.fetched > 0))
            throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
        d.bof = true;
        return;
    }
    d.recordNo = 0;
    d.bof = true;
    d.eof = d.rows.empty();
}

void Query::next() {
    Impl& d = *impl_;
    if (!d.active) throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (d.eof) return;
    d.bof = false;
    if (d.uniDirectional) {
        // Past the last row the statement has no row, so fields read as null at eof, unlike those
        // of kept rows.
        d.statement->advance();
        if (d.statement->hasRow()) {
            ++d.recordNo;
            ++d.fetched;
        } else {
            d.eof = true;
        }
        return;
    }
    // With 3 rows the cursor goes 0, 1, 2; the third call leaves it at 2 and sets eof, so the last
    // row can still be read.
    if (d.recordNo + 1 < static_cast<int>(d.rows.size()))
        ++d.recordNo;
    else
        d.eof = true;
}

void Query::prior() {
    Impl& d = *impl_;
    if (!d.active) throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (d.uniDirectional)
        throw Error(QStringLiteral("Operation not allowed on a unidirectional dataset"));
    // An empty result keeps both bof and eof set.
    if (d.rows.empty()) return;
    d.eof = false;
    // After next() has set eof on the last of 3 rows, recordNo is still 2, so prior() moves to 1
    // and does not stop on the last row again. On row 0 it stays there and sets bof.
    if (d.recordNo > 0)
        --d.recordNo;
    else
        d.bof = true;
}

bool Query::eof() const {
    return impl_->eof;
}
bool Query::bof() const {
    return impl_->bof;
}
int Query::recordNo() const {
    return impl_->recordNo;
}
// For a unidirectional query the number grows as next() reads and is the full count only at eof.
int Query::recordCount() const {
    return impl_->uniDirectional ? impl_->fetched : static_cast<int>(impl_->rows.size());
}

int Query::fieldCount() const {
    return static_cast<int>(impl_->columns.size());
}

Field Query::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

int Query::fieldIndex(const QString& name) const {
    const auto& columns = impl_->columns;
    // An exact match first: "Data" and DATA may both be result columns.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Field Query::fieldByName(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) throw Error(QStringLiteral("Field \"%1\" not found").arg(name));
    return Field(this, index);
}

// ---------------------------------------------------------------------------------------
// Field

QString Field::name() const {
    // at() throws std::out_of_range once the query has been closed, whereas value() then gives
    // null.
    return query_->impl_->columns.at(index_).name;
}
FieldKind Field::kind() const {
    return query_->impl_->columns.at(index_).kind;
}
// Looked up on each call, so a Field kept across next() shows the new row. It must not outlive its
// query.
QVariant Field::value() const {
    return query_->impl_->value(index_);
}
bool Field::isNull() const {
    return value().isNull();
}

namespace {
double textToDouble(const QString& text) {
    bool ok = false;
    // The plain form with a decimal point is tried before the user's locale, so "1.234" is never
    // taken as 1234 where the point groups thousands; "1,5" is left to the locale.
    double v = text.trimmed().toDouble(&ok);
    if (!ok) v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) throw Error(QStringLiteral("\"%1\" is not a valid number").arg(text));
    return v;
}
}  // namespace

// The library's text of the value (short date, decimal separator); a blob's bytes as text.
QString Field::asString() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return text::formatValue(v);
}

// Null gives 0. A fraction is rounded with halves away from zero (2.5 gives 3, -2.5 gives -3), but
// a date drops its time of day: day count 10.75 gives 10. Text that is no number throws, and so
// does empty text.
qint64 Field::asInteger() const {
    const QVariant v = value();
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return 0;
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::Double:
            return std::llround(v.toDouble());
        case QMetaType::QDateTime:
            return static_cast<qint64>(std::trunc(toDayCount(v.toDateTime())));
        default: {
            bool ok = false;
            // Read as an integer first because a double cannot hold every 64-bit value:
            // 9007199254740993 would lose its last digit. Text such as "2.6" falls through to the
            // double and gives 3.
            const qint64 i = v.toString().trimmed().toLongLong(&ok);
            return ok ? i : std::llround(textToDouble(v.toString()));
        }
    }
}

double Field::asFloat() const {
    const QVariant v = value();
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return 0;
        case QMetaType::LongLong:
            return static_cast<double>(v.toLongLong());
        case QMetaType::Double:
            return v.toDouble();
        case QMetaType::QDateTime:
            return toDayCount(v.toDateTime());
        default:
            return textToDouble(v.toString());
    }
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    switch (v.typeId()) {
        case QMetaType::UnknownType:
            return {};
        case QMetaType::QDateTime:
            return v.toDateTime();
        case QMetaType::Double:
        case QMetaType::LongLong:
            // A number is taken as a day count, the reverse of asFloat() on a date.
            return fromDayCount(v.toDouble());
        default: {
            const QString text = v.toString();
            QDateTime dt = parseDateTimeText(text);
            // The stored form is tried first; text with slashes fails there and is read here as
            // day, month, year at midnight.
            if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!dt.isValid())
                throw Error(QStringLiteral("\"%1\" is not a valid date and time").arg(text));
            return dt;
        }
    }
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    // Other types give the UTF-8 bytes of asString(), that is, of the displayed text.
    return v.isNull() ? QByteArray() : asString().toUtf8();
}

}  // namespace db
