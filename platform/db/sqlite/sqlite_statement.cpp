/*
 * Turns Oracle-dialect text into prepared SQLite statements, runs them and hands out typed values.
 * Construction rewrites the text and compiles each statement in it; each run resets them, binds
 * parameters by name, steps the earlier ones to their end and leaves the last on its first row.
 * The result columns are then given their kinds, which decide how values are converted while the
 * caller moves from row to row. SQLite failures pass through one translation that gives them
 * Oracle codes where one fits. The caches for date and repeated texts belong to the statement
 * object and change even while values are merely read.
 */
#include "sqlite_statement.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

#include "../src/value_text.h"
#include "db/db.h"
#include "function_values.h"

namespace db::sqlite {

namespace {

// SQLite's own message for a statement it cannot compile or run, as Oracle reports it; the
// functions' messages already carry their ORA- code.
Error oracleError(const QString& message, int sqliteCode) {
    // The code is taken from the message itself: "ORA-01722: ..." gives 1722, and the text is
    // passed on unchanged.
    static const QRegularExpression code(QStringLiteral("^(?:ORA|PLS)-(\\d{5})"));
    if (const QRegularExpressionMatch m = code.match(message); m.hasMatch())
        return Error(message, m.captured(1).toInt());
    static const struct {
        const char* prefix;
        int code;
        const char* text;
    } known[] = {
        {"no such column: ", 904, "invalid identifier"},
        {"no such function: ", 904, "invalid identifier"},
        {"no such table: ", 942, "table or view does not exist"},
        {"wrong number of arguments to function ", 909, "invalid number of arguments"},
        {"incomplete input", 921, "unexpected end of SQL command"},
        {"near ", 933, "SQL command not properly ended"},
        {"UNIQUE constraint failed", 1, "unique constraint violated"},
        {"NOT NULL constraint failed", 1400, "cannot insert NULL"},
        {"FOREIGN KEY constraint failed", 2291, "integrity constraint violated"},
        {"CHECK constraint failed", 2290, "check constraint violated"},
        {"sub-select returns ", 913, "too many values"},
        {"SELECTs to the left and right of ", 1789,
         "query block has incorrect number of result columns"},
    };
    // The first matching prefix wins. "no such table: T" becomes "ORA-00942: table or view does
    // not exist (no such table: T)", and code 1 is padded to 00001. The text and the message go in
    // through one arg() call, so a "%1" inside SQLite's message is not taken for a placeholder.
    for (const auto& k : known)
        if (message.startsWith(QLatin1String(k.prefix)))
            return Error(QStringLiteral("ORA-%1: %2 (%3)")
                             .arg(k.code, 5, 10, QLatin1Char('0'))
                             .arg(QLatin1String(k.text), message),
                         k.code);
    // Any other statement SQLite refuses is one Oracle would not take either; a busy, full or
    // damaged database keeps SQLite's message and code.
    if ((sqliteCode & 0xff) != SQLITE_ERROR) return Error(message, sqliteCode);
    // Only the primary code SQLITE_ERROR gets here. The test above masks the low byte because
    // extended codes keep the primary one there: 517 (busy, snapshot) & 0xff is 5, SQLITE_BUSY.
    return Error(QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(message), 900);
}

}  // namespace

// Reads the connection's last error, so it must be called before anything else runs on that
// connection. Refusals are tested first; otherwise oracleError would report those with the primary
// code SQLITE_ERROR as invalid SQL.
Error sqliteError(sqlite3* db) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // The authorizer's refusals ("not authorized", "not authorized to use function: X", a
    // virtual table of the scratch database that could not be built), and SQLite's own
    // refusal to write its catalogue, which comes before the authorizer is asked.
    if (sqlite3_extended_errcode(db) == SQLITE_AUTH ||
        message.startsWith(QLatin1String("not authorized")) ||
        message.startsWith(QLatin1String("vtable constructor failed: ")) ||
        (message.startsWith(QLatin1String("table sqlite_")) &&
         message.endsWith(QLatin1String("may not be modified"))))
        return Error(QLatin1String(kInsufficientPrivileges), kInsufficientPrivilegesCode);
    return oracleError(message, sqlite3_extended_errcode(db));
}

void throwSqliteError(sqlite3* db) {
    throw sqliteError(db);
}

namespace {

// Tells names that Oracle would fold to upper case from expression texts: "total_km" passes, while
// "count(*)", "2x" and an empty name do not.
bool isPlainName(const QString& name) {
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == QLatin1Char('_'))) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
              c == QLatin1Char('#')))
            return false;
    return true;
}

// Declared column types: NUMBER(p) and NUMBER(p,0) are integers, other numbers floats.
FieldKind kindFromDeclaredType(const char* declared) {
    // The tests look for substrings, so their order matters. TIMESTAMP is caught by TIME, and LONG
    // RAW is kept out of Memo by the RAW exclusion so that it reaches the Blob test. A type that
    // matches nothing, such as VARCHAR2(20), ends as String.
    const QString type = QString::fromUtf8(declared).toUpper();
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return FieldKind::DateTime;
    if (type.contains(QLatin1String("CLOB")) ||
        (type.contains(QLatin1String("LONG")) && !type.contains(QLatin1String("RAW"))))
        return FieldKind::Memo;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("RAW")) ||
        type.contains(QLatin1String("BINARY")))
        return FieldKind::Blob;
    if (type.contains(QLatin1String("INT"))) return FieldKind::Integer;
    if (type.startsWith(QLatin1String("NUMBER")) || type.startsWith(QLatin1String("NUMERIC")) ||
        type.startsWith(QLatin1String("DECIMAL"))) {
        // Group 2 is the scale. NUMBER(10) leaves it empty and NUMBER(10,0) gives 0, both Integer;
        // NUMBER(10,2) gives 2 and a bare NUMBER does not match, both Float.
        static const QRegularExpression precision(
            QStringLiteral("\\(\\s*\\d+\\s*(,\\s*(-?\\d+)\\s*)?\\)"));
        const QRegularExpressionMatch m = precision.match(type);
        if (m.hasMatch() && (m.captured(2).isEmpty() || m.captured(2).toInt() == 0))
            return FieldKind::Integer;
        return FieldKind::Float;
    }
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return FieldKind::Float;
    return FieldKind::String;
}

// The UTF-8 bytes of a text value (every schema file and the connection are UTF-8), without
// the terminating zero that sqlite3_value_text adds by copying the value; a number's text.
QByteArrayView textBytes(sqlite3_value* v) {
    // The pointer is fetched before the length, because fetching a number's text converts the
    // value and the length must be that of the converted text. The view points into SQLite's
    // memory and is valid only until the statement is stepped or reset.
    const auto* p = sqlite3_value_type(v) == SQLITE_TEXT
                        ? static_cast<const char*>(sqlite3_value_blob(v))
                        : reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArrayView(p ? p : "", sqlite3_value_bytes(v));  // an empty text has no pointer
}

QString valueString(sqlite3_value* v) {
    return QString::fromUtf8(textBytes(v));
}

// Tries an integer, then a double, then gives the text back, so nothing unreadable is lost: "12"
// gives 12, "1.5" gives 1.5, "abc" stays "abc". Digits too many for 64 bits fail the first try and
// become a double.
QVariant numberFromText(const QString& text) {
    bool ok = false;
    const qint64 i = text.toLongLong(&ok);
    if (ok) return i;
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text);
}

// Texts up to this size are compared with the column's previous one before being converted.
constexpr int kRepeatedTextBytes = 256;

}  // namespace

// The column's value is read through its sqlite3_value: one call into SQLite per value instead
// of three (type, text, bytes), each of which looked the column up again.
QVariant columnValue(sqlite3_stmt* stmt, int index, FieldKind kind,
                     QHash<QByteArray, QDateTime>* dates, RepeatedText* repeated) {
    sqlite3_value* v = sqlite3_column_value(stmt, index);
    const int type = sqlite3_value_type(v);
    // NULL is an invalid QVariant whatever the column's kind; the branches below can count on a
    // value.
    if (type == SQLITE_NULL) return {};
    switch (kind) {
        case FieldKind::Integer:
            if (type == SQLITE_INTEGER) return static_cast<qint64>(sqlite3_value_int64(v));
            if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                // 9e15 lies just under 2^53, where a double still holds each integer exactly. 3.0
                // gives the integer 3; 3.5, huge values and infinities stay doubles.
                return d == std::trunc(d) && std::fabs(d) < 9e15 ? QVariant(static_cast<qint64>(d))
                                                                 : QVariant(d);
            }
            return numberFromText(valueString(v));
        case FieldKind::Float:
            if (type == SQLITE_INTEGER) {
                // Beyond 2^53 a double loses digits: such integers stay integers.
                const qint64 i = sqlite3_value_int64(v);
                // 2^53 is 9007199254740992; the next integer, ...993, would come back as ...992 if
                // converted to a double.
                constexpr qint64 exact = qint64(1) << 53;
                if (i > exact || i < -exact) return i;
                return static_cast<double>(i);
            }
            if (type == SQLITE_FLOAT) return sqlite3_value_double(v);
            {
                const QVariant n = numberFromText(valueString(v));
                // An integer read from text is widened so that "12" gives the same type as a
                // stored 12; text that is no number passes through as text.
                return n.typeId() == QMetaType::LongLong ? QVariant(n.toDouble()) : n;
            }
        case FieldKind::DateTime: {
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                return fromDayCount(sqlite3_value_double(v));
            const QByteArrayView bytes = textBytes(v);
            // Wraps SQLite's bytes without copying them, which makes a cache hit free of
            // allocation. This array must not be kept beyond the current row.
            const QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
            if (dates) {
                const auto cached = dates->constFind(raw);
                if (cached != dates->cend()) return *cached;
            }
            const QString text = QString::fromUtf8(raw);
            const QDateTime dt = parseDateTimeText(text);
            // Text that does not parse as a date is returned as it is and is not cached.
            if (!dt.isValid()) return text;
            if (dates) {
                // The cache serves all date columns of the statement. It is emptied as a whole
                // once it has passed 4096 entries, which bounds its memory when nearly each row
                // brings a new date.
                if (dates->size() > 4096) dates->clear();
                // The key is a deep copy: storing `raw` itself would leave the cache pointing at
                // memory SQLite reuses on the next step.
                dates->insert(QByteArray(raw.constData(), raw.size()), dt);
            }
            return dt;
        }
        case FieldKind::Blob: {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            return QByteArray(p, sqlite3_value_bytes(v));
        }
        case FieldKind::String:
        case FieldKind::Memo: {
            // SQLite types values, not columns, so a text column may deliver a number; it is
            // formatted here and skips the repeated-text cache.
            if (type == SQLITE_INTEGER)
                return numberText(static_cast<qint64>(sqlite3_value_int64(v)));
            if (type == SQLITE_FLOAT) return numberText(sqlite3_value_double(v));
            const QByteArrayView bytes = textBytes(v);
            const char* p = bytes.data();
            const qsizetype size = bytes.size();
            // A report's rows repeat a column's text (the carrier's name and phone on every
            // trip, the fleet kind, the options): the previous row's string is shared instead
            // of converted again.
            if (repeated && size <= kRepeatedTextBytes) {
                // `valid` is needed because a fresh entry has zero bytes and would already match
                // an empty text before any conversion had been stored.
                if (repeated->valid && repeated->bytes.size() == static_cast<size_t>(size) &&
                    std::memcmp(repeated->bytes.data(), p, static_cast<size_t>(size)) == 0)
                    return repeated->text;
                repeated->text = QString::fromUtf8(p, size);
                repeated->bytes.assign(p, static_cast<size_t>(size));
                repeated->valid = true;
                return repeated->text;
            }
            return QString::fromUtf8(p, size);
        }
    }
    return {};
}

namespace {

// Names the parameter at fault after the message, as in "ORA-01008: not all variables bound
// (:ID)".
[[noreturn]] void throwBindError(const QString& message, int code, const QString& name) {
    throw Error(QStringLiteral("%1 (:%2)").arg(message, name), code);
}

// Dates are stored as "YYYY-MM-DD HH:MM:SS", which sorts and compares as a date only for the
// years Oracle's DATE holds.
QByteArray boundDateText(const QDateTime& value, const QString& name) {
    // An invalid date reports year 0, so it is refused here as well.
    const int year = value.date().year();
    if (year < 1 || year > 9999)
        throwBindError(
            QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"),
            1841, name);
    return dateTimeText(value).toUtf8();
}

}  // namespace

// Walks the statement's own parameters, not the supplied ones: extra values are ignored, which
// lets the statements of one text share a single list. The statement must be reset beforehand,
// since SQLite refuses to bind to one that is still running.
void bindParameters(sqlite3* db, sqlite3_stmt* stmt, const std::vector<driver::BindValue>& params,
                    const QByteArray& sysdate) {
    sqlite3_clear_bindings(stmt);
    const int count = sqlite3_bind_parameter_count(stmt);
    if (count == 0) return;
    QHash<QString, const driver::BindValue*> byName;
    byName.reserve(static_cast<qsizetype>(params.size()));
    // The map points into `params` and copies no values. If a name occurs twice, the later entry
    // wins. Names must match exactly, including case.
    for (const driver::BindValue& p : params) byName.insert(p.name, &p);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        if (!raw) continue;
        const QString name = QString::fromUtf8(raw + 1);  // without the colon
        // Checked before the caller's values, so a caller's parameter of the same name cannot
        // replace the clock.
        if (name == QLatin1String(dialect::functions::kSysdateParameter)) {
            if (sqlite3_bind_text(stmt, i, sysdate.constData(), static_cast<int>(sysdate.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
                throwSqliteError(db);
            continue;
        }
        const driver::BindValue* bound = byName.value(name);
        // Oracle refuses to run with a name that was never given a value; NULL is a value.
        if (!bound || bound->type == ParamType::Unknown)
            throwBindError(QStringLiteral("ORA-01008: not all variables bound"), 1008, name);
        int rc = SQLITE_OK;
        switch (bound->type) {
            case ParamType::Integer:
                rc = sqlite3_bind_int64(stmt, i, bound->value.toLongLong());
                break;
            case ParamType::Float: {
                const double d = bound->value.toDouble();
                // NaN and the infinities are refused explicitly; SQLite would otherwise turn a
                // bound NaN into NULL without an error.
                if (!std::isfinite(d))
                    throwBindError(QStringLiteral("ORA-01426: numeric overflow"), 1426, name);
                // Integral values bind as integers, so they echo and concatenate as Oracle's.
                rc = d == std::trunc(d) && std::fabs(d) < 9e15
                         ? sqlite3_bind_int64(stmt, i, static_cast<sqlite3_int64>(d))
                         : sqlite3_bind_double(stmt, i, d);
                break;
            }
            case ParamType::String: {
                // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because `text`
                // is gone before the statement is stepped.
                const QByteArray text = bound->value.toString().toUtf8();
                // Oracle stores the empty string as NULL.
                rc = text.isEmpty()
                         ? sqlite3_bind_null(stmt, i)
                         : sqlite3_bind_text(stmt, i, text.constData(),
                                             static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case ParamType::DateTime: {
                const QByteArray text = boundDateText(bound->value.toDateTime(), name);
                rc = sqlite3_bind_text(stmt, i, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
            // Only Null arrives here in practice: Unknown was refused above.
            case ParamType::Unknown:
            case ParamType::Null:
                rc = sqlite3_bind_null(stmt, i);
                break;
        }
        if (rc != SQLITE_OK) throwSqliteError(db);
    }
}

// SQLite compiles one statement per call and reports where the next begins, so the loop moves
// `tail` through the UTF-8 text, which must stay alive until the loop ends. The `handle` argument
// has been moved from; the body uses `handle_`.
SqlStatement::SqlStatement(SharedHandle handle, const QString& oracleSql)
    : handle_(std::move(handle)) {
    const ServerExtension* ext = serverExtension();
    dialect::RewriteResult rewritten =
        dialect::rewriteStatement(oracleSql, ext ? ext->parameterlessFunctions() : QStringList());
    facts_ = std::move(rewritten.facts);
    const QByteArray sql = rewritten.sql.toUtf8();
    const char* tail = sql.constData();
    const char* end = tail + sql.size();
    while (tail < end) {
        StatementPtr stmt;
        const char* next = nullptr;
        if (prepareStatement(handle_->db(), tail, static_cast<int>(end - tail), 0, stmt, &next) !=
            SQLITE_OK) {
            statements_.clear();
            throwSqliteError(handle_->db());
        }
        // A piece holding only white space or a comment compiles to no statement and is skipped.
        if (stmt) {
            const QByteArray sysdate = ':' + QByteArray(dialect::functions::kSysdateParameter);
            // One statement using the parameter is enough to set the flag for the whole text;
            // index 0 means that the name does not occur.
            readsSysdate_ =
                readsSysdate_ || sqlite3_bind_parameter_index(stmt.get(), sysdate.constData()) > 0;
            statements_.push_back(std::move(stmt));
        }
        // Without progress the loop would never end.
        if (!next || next == tail) break;
        tail = next;
    }
    // Reached when the text is empty or holds nothing but comments.
    if (statements_.empty()) throw Error(QStringLiteral("ORA-00900: invalid SQL statement"), 900);
}

// Members are destroyed in reverse order of declaration, so the prepared statements are finalized
// before `handle_` lets go of the connection. Keep `handle_` declared ahead of `statements_`.
SqlStatement::~SqlStatement() = default;

// Keeps hasRow_ in line with SQLite: true only while the statement stands on a row. After a
// failure the statement is reset, so it can be bound and run again.
void SqlStatement::step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return;
    }
    hasRow_ = false;
    if (rc != SQLITE_DONE) {
        // The error message is read before reset, which may replace it.
        const Error error = sqliteError(handle_->db());
        sqlite3_reset(stmt);
        throw error;
    }
}

void SqlStatement::execute(const std::vector<driver::BindValue>& params) {
    // The clock is read once per execution, so all statements of the text see the same instant.
    run(params, readsSysdate_ ? currentSysdate(handle_->db()) : QByteArray());
}

void SqlStatement::run(const std::vector<driver::BindValue>& params, const QByteArray& sysdate) {
    // Resets what an earlier run left open; binding would fail on a statement still standing on a
    // row.
    close();
    changes_ = 0;
    // Several statements in one text succeed or fail together.
    const bool several = statements_.size() > 1;
    // A savepoint also works inside a transaction that is already open, where BEGIN would fail. A
    // single statement needs none, as SQLite undoes a failed one by itself.
    if (several && sqlite3_exec(handle_->db(), "SAVEPOINT vorka_statement", nullptr, nullptr,
                                nullptr) != SQLITE_OK)
        throwSqliteError(handle_->db());
    try {
        for (size_t k = 0; k < statements_.size(); ++k) {
            sqlite3_stmt* stmt = statements_[k].get();
            bindParameters(handle_->db(), stmt, params, sysdate);
            step(stmt);
            // Rows of all but the last statement are discarded, but they are still stepped to the
            // end so that the statement completes.
            if (k + 1 < statements_.size()) {
                while (hasRow_) step(stmt);
                changes_ += sqlite3_changes(handle_->db());
                sqlite3_reset(stmt);
            }
        }
    } catch (...) {
        if (several) {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE then
            // removes it. The error being thrown already holds its own message, so these calls
            // cannot alter it.
            sqlite3_exec(handle_->db(), "ROLLBACK TO vorka_statement", nullptr, nullptr, nullptr);
            sqlite3_exec(handle_->db(), "RELEASE vorka_statement", nullptr, nullptr, nullptr);
        }
        throw;
    }
    if (several) sqlite3_exec(handle_->db(), "RELEASE vorka_statement", nullptr, nullptr, nullptr);
    if (!hasRow_) changes_ += sqlite3_changes(handle_->db());
    // Must follow the first step, because the kind of an expression column is taken from the first
    // row's value.
    describeColumns(params);
}

namespace {

// Whether the current row's column holds a date in its stored form, "YYYY-MM-DD HH:MM:SS".
bool isStoredDate(sqlite3_stmt* stmt, int column) {
    // The stored form has 19 characters, as in "2024-03-05 14:30:00". A NULL has no text and gives
    // false; `seconds` is only the parser's output and is not used.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    qint64 seconds = 0;
    return text && size == 19 && parseDate(QByteArray::fromRawData(text, size), &seconds);
}

}  // namespace

// Decides each column's kind from the best evidence there is: the declared type, then what the
// rewriter noted, then the value in the first row. It is repeated on each run, since bound types
// and first rows can differ, and the kind then holds for all rows of that run.
void SqlStatement::describeColumns(const std::vector<driver::BindValue>& params) {
    sqlite3_stmt* stmt = statements_.back().get();
    const int count = sqlite3_column_count(stmt);
    columns_.clear();
    columns_.reserve(count);
    // value() indexes this by column, so it must be as long as `columns_`.
    repeated_.assign(static_cast<size_t>(count), RepeatedText());
    for (int i = 0; i < count; ++i) {
        driver::ColumnInfo info;
        info.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        const QString upper = info.name.toUpper();
        // An alias written as total is reported as TOTAL; a quoted name or an expression text
        // keeps its spelling. `upper` remains the key for the rewriter's notes in either case.
        if (!facts_.quotedNames.contains(info.name) && isPlainName(info.name)) info.name = upper;
        if (const char* declared = sqlite3_column_decltype(stmt, i)) {
            info.kind = kindFromDeclaredType(declared);
        } else if (const auto date = facts_.dateColumns.constFind(upper);
                   date != facts_.dateColumns.cend()) {
            // An empty entry marks a date outright. Otherwise it names a parameter, and the column
            // is a date only if that parameter was bound as DateTime: with entry "D", a String
            // bound to :D makes the column String.
            bool isDate = date->isEmpty();
            for (const driver::BindValue& p : params)
                if (!isDate && p.name == *date) isDate = p.type == ParamType::DateTime;
            info.kind = isDate ? FieldKind::DateTime : FieldKind::String;
            // When the parameter was no date, a number in the first row shows that the expression
            // is arithmetic, so it reads as Float.
            if (!isDate && hasRow_) {
                const int type = sqlite3_column_type(stmt, i);
                if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) info.kind = FieldKind::Float;
            }
        } else if (hasRow_) {
            // An expression: Oracle's NUMBER reads as a float; a date (MAX of dates, a date
            // plus days, NVL or CASE over dates) comes in the stored form of dates; otherwise
            // text or bytes.
            switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    info.kind = FieldKind::Float;
                    break;
                case SQLITE_BLOB:
                    info.kind = FieldKind::Blob;
                    break;
                // A NULL in the first row comes here too and gives String, as it has no text to
                // test.
                default:
                    // Columns the rewriter noted as text stay text even when their value looks
                    // exactly like a stored date.
                    info.kind = !facts_.textColumns.contains(upper) && isStoredDate(stmt, i)
                                    ? FieldKind::DateTime
                                    : FieldKind::String;
            }
        }
        columns_.push_back(std::move(info));
    }
}

void SqlStatement::advance() {
    // Stepping a finished statement again would make SQLite start it over, repeating its rows or
    // its changes.
    if (!hasRow_) return;
    step(statements_.back().get());
}

QVariant SqlStatement::value(int index) const {
    // No current row or an index out of range gives an invalid QVariant, the same result as NULL.
    if (!hasRow_ || index < 0 || index >= static_cast<int>(columns_.size())) return {};
    return columnValue(statements_.back().get(), index, columns_[index].kind, &dates_,
                       &repeated_[static_cast<size_t>(index)]);
}

// Only resets: the compiled statements, the column descriptions and the change count remain, so
// the object can be executed again. The results of sqlite3_reset are not checked, because they
// merely repeat a failure that step() has already thrown.
void SqlStatement::close() {
    hasRow_ = false;
    for (const StatementPtr& s : statements_) sqlite3_reset(s.get());
}

}  // namespace db::sqlite
