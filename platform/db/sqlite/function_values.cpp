/*
 * Converts between SQLite values and the dates, numbers and text that SQL functions compute with.
 * A function reads its arguments through valueText, valueNumber or valueDate and answers through
 * the result functions, which apply the limits on length, range and year. Bad input is thrown as a
 * Failure, which the guarded wrapper has to catch before control returns to SQLite's C code.
 */
#include "function_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "../src/value_text.h"
#include "db/db.h"

namespace db::sqlite {

namespace {

// Does no length check: the caller has to know that from + count bytes exist. The output is
// written only when the bytes are all digits.
bool digitsAt(const char* p, int from, int count, int* out) {
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}

}  // namespace

bool parseDate(const QByteArray& text, qint64* seconds) {
    const int n = static_cast<int>(text.size());
    const char* p = text.constData();
    // The length is tested first, which makes the fixed positions readable.
    if ((n != 10 && n != 16 && n != 19) || p[4] != '-' || p[7] != '-') return false;
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!digitsAt(p, 0, 4, &year) || !digitsAt(p, 5, 2, &month) || !digitsAt(p, 8, 2, &day))
        return false;
    if (n > 10) {
        if ((p[10] != ' ' && p[10] != 'T') || p[13] != ':' || !digitsAt(p, 11, 2, &hour) ||
            !digitsAt(p, 14, 2, &minute))
            return false;
        if (n == 19 && (p[16] != ':' || !digitsAt(p, 17, 2, &second))) return false;
    }
    // QDate refuses days such as 30 February and has no year 0. The result counts from Julian day
    // 0: 1970-01-01 01:30 is 2440588 * 86400 + 5400.
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return false;
    *seconds = date.toJulianDay() * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    return true;
}

QByteArray dateText(qint64 seconds) {
    const qint64 day = seconds / kSecondsPerDay;  // never negative: years start at 1
    const int rest = static_cast<int>(seconds % kSecondsPerDay);
    const QDate date = QDate::fromJulianDay(day);
    char buffer[32];
    // A rest of 5430 gives 1 hour, 5430 / 60 % 60 = 30 minutes and 30 seconds.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                  date.day(), rest / 3600, rest / 60 % 60, rest % 60);
    return QByteArray(buffer);
}

// The shape is checked by hand because from_chars would accept "inf" and "nan" and stop quietly at
// trailing text. "5." and ".5" pass; "." has no digit and fails.
Number parseNumber(const QByteArray& text) {
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end && *p == ' ') ++p;
    while (end > p && end[-1] == ' ') --end;
    const char* start = p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int digits = 0;
    bool fraction = false;
    for (; p < end && ((*p >= '0' && *p <= '9') || (*p == '.' && !fraction)); ++p) {
        if (*p == '.')
            fraction = true;
        else
            ++digits;
    }
    bool exponent = false;
    // An exponent is consumed only if a digit follows, so "1e+" leaves p on the e and is refused
    // below.
    if (digits > 0 && p < end && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && *e >= '0' && *e <= '9') {
            exponent = true;
            for (p = e; p < end && *p >= '0' && *p <= '9'; ++p) {
            }
        }
    }
    if (digits == 0 || p != end) throw Failure{"ORA-01722: invalid number"};
    // from_chars accepts a leading minus but no plus.
    if (*start == '+') ++start;
    Number n;
    if (!fraction && !exponent) {
        // Whole numbers stay exact in 64 bits; 9223372036854775808 is one too large and falls
        // through to the double below.
        const auto r = std::from_chars(start, end, n.integer);
        if (r.ec == std::errc() && r.ptr == end) {
            n.integral = true;
            return n;
        }
    }
    const auto r = std::from_chars(start, end, n.real);
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(n.real))
        throw Failure{"ORA-01426: numeric overflow"};
    return n;
}

QByteArray valueText(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return numberText(static_cast<qint64>(sqlite3_value_int64(v))).toUtf8();
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(v)).toUtf8();
        default: {
            // The text is fetched before its length, since fetching may convert the value and
            // change the byte count. Blobs come this way too.
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return QByteArray(p ? p : "", sqlite3_value_bytes(v));
        }
    }
}

Number valueNumber(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return {true, sqlite3_value_int64(v), 0};
        case SQLITE_FLOAT:
            return {false, 0, sqlite3_value_double(v)};
        case SQLITE_BLOB:
            throw Failure{"ORA-00932: inconsistent datatypes: expected NUMBER got BLOB"};
        default: {
            const QByteArray text = valueText(v);
            qint64 seconds = 0;
            // parseNumber would refuse a date anyway; testing first gives the error that names the
            // type. NULL arrives here as empty text and ends in ORA-01722, so it has to be
            // filtered out beforehand, as strict does.
            if (parseDate(text, &seconds))
                throw Failure{"ORA-00932: inconsistent datatypes: expected NUMBER got DATE"};
            return parseNumber(text);
        }
    }
}

bool valueDate(sqlite3_value* v, QDateTime* date) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    qint64 seconds = 0;
    if (!parseDate(valueText(v), &seconds)) return false;
    const qint64 rest = seconds % kSecondsPerDay;
    *date = QDateTime(QDate::fromJulianDay(seconds / kSecondsPerDay),
                      QTime(0, 0).addSecs(static_cast<int>(rest)));
    return true;
}

void resultText(sqlite3_context* ctx, const QByteArray& text) {
    if (text.isEmpty()) return sqlite3_result_null(ctx);
    if (text.size() > kMaxConcatenationBytes) throw Failure{kConcatenationTooLong};
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the text may be freed once this returns.
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, const Number& n) {
    // An integer skips the double, which cannot hold every whole number above 2^53.
    if (n.integral) return sqlite3_result_int64(ctx, n.integer);
    resultDouble(ctx, n.real);
}

void resultDouble(sqlite3_context* ctx, double value) {
    if (!std::isfinite(value)) throw Failure{"ORA-01426: numeric overflow"};
    // Below 9.0e15 a whole double converts to an integer exactly, so 4.0 is returned as 4; larger
    // ones stay real.
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return sqlite3_result_int64(ctx, static_cast<qint64>(value));
    sqlite3_result_double(ctx, value);
}

void resultDate(sqlite3_context* ctx, const QDateTime& date) {
    if (!date.isValid() || date.date().year() < 1 || date.date().year() > 9999)
        throw Failure{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
    const QByteArray text = dateTimeText(date).toUtf8();
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void registerFunctions(sqlite3* db, const FunctionEntry* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const FunctionEntry& e = entries[i];
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so a function that
        // reads the clock does not belong in entries. A refusal throws at once and leaves the
        // earlier entries registered.
        if (sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, e.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

}  // namespace db::sqlite
