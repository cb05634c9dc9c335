/*
 * Implements two SQL functions: one folds operands and operators from left to right under Oracle's
 * rules for numbers, dates and text, the other finds the first search value that matches. Each
 * argument is loaded into a Value; apply combines two of them, handling concatenation and dates
 * itself and passing plain numbers to numeric or remainder, and result hands the last one back to
 * SQLite. A broken rule is thrown as Failure, which arithmeticFunction turns into an SQL error.
 */
#include "operator_functions.h"

#include <QByteArray>
#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "../src/value_text.h"
#include "db/db.h"
#include "function_values.h"
#include "rewriter.h"

namespace db::sqlite {

namespace {

// One operand or intermediate result of ora_arith.
struct Value {
    // Selects which field below holds the value. Null is the default, so an empty Value{} stands
    // for SQL NULL throughout.
    enum Kind { Null, Integer, Real, Date, Text, Blob } kind = Null;
    qint64 integer = 0;
    double real = 0;
    qint64 seconds = 0;  // Date: seconds since the start of Julian day 0
    QByteArray text;     // Text, Blob: as stored

    // These fill the fields by position (kind, integer, real, seconds), so reordering the members
    // would put values into the wrong field.
    static Value ofInteger(qint64 v) { return {Integer, v}; }
    static Value ofReal(double v) { return {Real, 0, v}; }
    static Value ofDate(qint64 s) { return {Date, 0, 0, s}; }
    double number() const { return kind == Integer ? static_cast<double>(integer) : real; }
    bool isNumber() const { return kind == Integer || kind == Real; }
};

// The upper bound is exclusive: it is the start of the day after 9999-12-31, so the last second of
// that day still passes.
Value dateValue(qint64 seconds) {
    static const qint64 first = QDate(1, 1, 1).toJulianDay() * kSecondsPerDay;
    static const qint64 last = (QDate(9999, 12, 31).toJulianDay() + 1) * kSecondsPerDay;
    if (seconds < first || seconds >= last)
        throw Failure{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
    return Value::ofDate(seconds);
}

Value numberValue(const Number& n) {
    return n.integral ? Value::ofInteger(n.integer) : Value::ofReal(n.real);
}

Value load(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return Value::ofInteger(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return Value::ofReal(sqlite3_value_double(v));
        case SQLITE_NULL:
            return {};
        default: {
            // SQLite returns a null pointer for an empty blob, hence the fallback to "". The bytes
            // are copied because SQLite's pointer need not outlive a later conversion of the same
            // argument.
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            Value text;
            text.kind = sqlite3_value_type(v) == SQLITE_BLOB ? Value::Blob : Value::Text;
            text.text = QByteArray(p ? p : "", sqlite3_value_bytes(v));
            return text;
        }
    }
}

// A text operand as arithmetic sees it: '' is NULL, the stored date form a date, else a number.
Value arithmeticOperand(const Value& v) {
    if (v.kind == Value::Blob)
        throw Failure{"ORA-00932: inconsistent datatypes: expected NUMBER got BLOB"};
    if (v.kind != Value::Text) return v;
    if (v.text.isEmpty()) return {};
    qint64 seconds = 0;
    // The date form is tried first; only text that parseDate declines goes on to parseNumber.
    if (parseDate(v.text, &seconds)) return Value::ofDate(seconds);
    return numberValue(parseNumber(v.text));
}

// NULL becomes empty text, which is why NULL || 'a' gives 'a' in apply.
QByteArray textOf(const Value& v) {
    switch (v.kind) {
        case Value::Integer:
            return numberText(v.integer).toUtf8();
        case Value::Real:
            return numberText(v.real).toUtf8();
        case Value::Date:
            return dateText(v.seconds);
        case Value::Text:
        case Value::Blob:
            return v.text;
        case Value::Null:
            return {};
    }
    return {};
}

// Refuses infinity and NaN, so an overflowing real result becomes an error and never reaches a
// row.
Value real(double d) {
    if (!std::isfinite(d)) throw Failure{"ORA-01426: numeric overflow"};
    return Value::ofReal(d);
}

// Two integers stay exact as long as the result is a whole number that fits 64 bits; otherwise the
// switch is left and the doubles below take over. 6 / 2 gives Integer 3, 7 / 2 gives Real 3.5, and
// the largest qint64 plus 1 becomes a Real near 9.22e18.
Value numeric(const Value& a, char op, const Value& b) {
    if (a.kind == Value::Integer && b.kind == Value::Integer) {
        qint64 r = 0;
        switch (op) {
            case '+':
                if (!__builtin_add_overflow(a.integer, b.integer, &r)) return Value::ofInteger(r);
                break;
            case '-':
                if (!__builtin_sub_overflow(a.integer, b.integer, &r)) return Value::ofInteger(r);
                break;
            case '*':
                if (!__builtin_mul_overflow(a.integer, b.integer, &r)) return Value::ofInteger(r);
                break;
            case '/':
                if (b.integer == 0) throw Failure{"ORA-01476: divisor is equal to zero"};
                // Dividing the smallest qint64 by -1 overflows, for % as well as /, so a divisor
                // of -1 takes the floating path: 6 / -1 yields Real -6.
                if (b.integer != -1 && a.integer % b.integer == 0)
                    return Value::ofInteger(a.integer / b.integer);
                break;
        }
    }
    const double x = a.number(), y = b.number();
    switch (op) {
        case '+':
            return real(x + y);
        case '-':
            return real(x - y);
        case '*':
            return real(x * y);
        default:
            if (y == 0) throw Failure{"ORA-01476: divisor is equal to zero"};
            return real(x / y);
    }
}

// SQLite's remainder, kept for statements that use it: integers, NULL for a zero divisor.
Value remainder(const Value& a, const Value& b) {
    const auto whole = [](const Value& v) {
        if (v.kind == Value::Integer) return v.integer;
        // The bound lies just below 2^63, where the cast would be undefined, and the negated test
        // also rejects NaN. Fractions are then cut toward zero: 7.9 counts as 7.
        if (!(std::fabs(v.real) < 9.2e18)) throw Failure{"ORA-01426: numeric overflow"};
        return static_cast<qint64>(v.real);
    };
    const qint64 x = whole(a), y = whole(b);
    if (y == 0) return {};
    // The smallest qint64 % -1 is undefined in C++, while the true remainder is 0. Otherwise the
    // sign follows the left operand: -7 % 3 is -1.
    return Value::ofInteger(y == -1 ? 0 : x % y);
}

Value apply(const Value& left, std::string_view op, const Value& right) {
    // Handled before arithmeticOperand, which would turn numeric or date text into another kind
    // and lose its spelling.
    if (op == "||") {
        Value text;
        text.kind = Value::Text;
        text.text = textOf(left) + textOf(right);
        if (text.text.isEmpty()) return {};  // Oracle has no empty string
        return text;
    }
    if (op.size() != 1 || !std::memchr("+-*/%", op[0], 5))
        throw Failure{"ora_arith: unknown operator"};
    const Value a = arithmeticOperand(left);
    const Value b = arithmeticOperand(right);
    // Tested after the conversion, so '' counts as NULL, and before the date and divisor checks,
    // so a date plus NULL or NULL / 0 is NULL rather than an error.
    if (a.kind == Value::Null || b.kind == Value::Null) return {};
    const char o = op[0];
    if (a.kind == Value::Date || b.kind == Value::Date) {
        if (o == '+' && a.kind == Value::Date && b.kind == Value::Date)
            throw Failure{"ORA-00975: date + date not allowed"};
        if (o == '-' && a.kind == Value::Date && b.kind == Value::Date) {
            // The difference is in days: exactly two days give Integer 2, twelve hours give Real
            // 0.5.
            const qint64 diff = a.seconds - b.seconds;
            if (diff % kSecondsPerDay == 0) return Value::ofInteger(diff / kSecondsPerDay);
            return Value::ofReal(static_cast<double>(diff) / kSecondsPerDay);
        }
        if (o == '-' && b.kind == Value::Date)
            throw Failure{"ORA-00932: inconsistent datatypes: expected DATE got NUMBER"};
        if (o != '+' && o != '-')
            throw Failure{"ORA-00932: inconsistent datatypes: expected NUMBER got DATE"};
        // What remains is date + number, number + date or date - number, so exactly one operand is
        // the date.
        const Value& date = a.kind == Value::Date ? a : b;
        const double days = (a.kind == Value::Date ? b : a).number() * (o == '-' ? -1 : 1);
        // Checked before the multiplication so that the seconds fit llround and the sum cannot
        // overflow; NaN fails too. dateValue then applies the exact calendar range.
        if (!(std::fabs(days) < 1e7))
            throw Failure{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
        // Rounds to whole seconds: adding 0.5 moves the date by 43200 s, and 0.00001 days (0.864
        // s) by 1 s.
        return dateValue(date.seconds + std::llround(days * kSecondsPerDay));
    }
    if (o == '%') return remainder(a, b);
    return numeric(a, o, b);
}

void result(sqlite3_context* ctx, const Value& v) {
    switch (v.kind) {
        case Value::Null:
            return sqlite3_result_null(ctx);
        case Value::Integer:
            return sqlite3_result_int64(ctx, v.integer);
        case Value::Real:
            return sqlite3_result_double(ctx, v.real);
        case Value::Date:
        case Value::Text:
        case Value::Blob: {
            // A date leaves as text. The array dies on return, so SQLITE_TRANSIENT makes SQLite
            // take its own copy.
            const QByteArray text = textOf(v);
            return sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
        }
    }
}

// The view points into SQLite's memory and must be used before the argument is converted again. A
// NULL operator gives an empty view, which apply rejects as unknown.
std::string_view operatorOf(sqlite3_value* v) {
    const auto* op = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return op ? std::string_view(op, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// A number operand, without the text a Value carries.
Value numberOf(sqlite3_value* v, int type) {
    return type == SQLITE_INTEGER ? Value::ofInteger(sqlite3_value_int64(v))
                                  : Value::ofReal(sqlite3_value_double(v));
}

// ora_arith(a, op, b, op, c, ...), left to right.
void arithmeticFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc % 2 == 0) return sqlite3_result_error(ctx, "ora_arith: odd argument count", -1);
    try {
        // Two numbers and + - * / (a trip's km, freight per head, head counts: seven calls a
        // row in the trips statement): no text and no date to look at, nothing allocated, the
        // result handed over as it is.
        if (argc == 3) {
            const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[2]);
            const bool numbers = (ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) &&
                                 (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT);
            if (numbers && sqlite3_value_bytes(argv[1]) == 1) {
                const char op = *reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
                // % has to take the general path: numeric has no case for it and would divide.
                if (op == '+' || op == '-' || op == '*' || op == '/') {
                    const Value r = numeric(numberOf(argv[0], ta), op, numberOf(argv[2], tb));
                    return r.kind == Value::Integer ? sqlite3_result_int64(ctx, r.integer)
                                                    : sqlite3_result_double(ctx, r.real);
                }
            }
        }
        // No precedence is applied: 2, '+', 3, '*', 4 gives (2 + 3) * 4 = 20, so a caller needing
        // another grouping must nest calls. Dates stay dates between steps.
        Value acc = load(argv[0]);
        for (int k = 1; k + 1 < argc; k += 2)
            acc = apply(acc, operatorOf(argv[k]), load(argv[k + 1]));
        // With a single argument the loop never ran, so the operand is converted here: '' becomes
        // NULL and numeric text a number.
        if (argc == 1) acc = arithmeticOperand(acc);
        result(ctx, acc);
    } catch (const Failure& f) {
        sqlite3_result_error(ctx, f.message, -1);
    }
}

// DECODE's comparison: NULL matches NULL; a number matches a number of the same value or a
// text that reads as it; a text matches the same text or a number that prints as it.
bool decodeMatches(sqlite3_value* x, sqlite3_value* s) {
    const int tx = sqlite3_value_type(x), ts = sqlite3_value_type(s);
    if (tx == SQLITE_NULL || ts == SQLITE_NULL) return tx == ts;
    const bool nx = tx == SQLITE_INTEGER || tx == SQLITE_FLOAT;
    const bool ns = ts == SQLITE_INTEGER || ts == SQLITE_FLOAT;
    if (nx && ns) {
        // Compared as integers because doubles merge neighbours above 2^53: 9007199254740993 would
        // equal 9007199254740992.
        if (tx == SQLITE_INTEGER && ts == SQLITE_INTEGER)
            return sqlite3_value_int64(x) == sqlite3_value_int64(s);
        return sqlite3_value_double(x) == sqlite3_value_double(s);
    }
    const Value vx = load(x), vs = load(s);
    if (nx || ns) {
        const Value& number = nx ? vx : vs;
        const Value& text = nx ? vs : vx;
        if (text.kind == Value::Blob) return false;
        // The type of x decides how the two are compared. A number x reads the search text as a
        // number, so 1 can match '01'; a text x is compared with the printed number, so '01' does
        // not match 1.
        if (nx) {
            // Text that is no number simply fails to match. decodeFunction catches nothing, so a
            // Failure let through here would escape into SQLite's C code.
            try {
                const Value n = numberValue(parseNumber(text.text));
                return n.kind == Value::Integer && number.kind == Value::Integer
                           ? n.integer == number.integer
                           : n.number() == number.number();
            } catch (const Failure&) {
                return false;
            }
        }
        return textOf(number) == text.text;
    }
    // Only the bytes count, not the kind, so a text and a blob with equal bytes match.
    return vx.text == vs.text;
}

// ora_decode(x, s1, s2, ...): 1-based position of the first si matching x, or 0.
void decodeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // argv[0] is x, so the index of a search value is also its position: for 5, 3, 5, 5 the result
    // is 2, the earlier duplicate.
    for (int k = 1; k < argc; ++k) {
        if (decodeMatches(argv[0], argv[k])) return sqlite3_result_int(ctx, k);
    }
    sqlite3_result_int(ctx, 0);
}

}  // namespace

void registerOperatorFunctions(sqlite3* db) {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // SQLite may reuse the result of a deterministic call with the same arguments, so both
    // functions must depend on nothing else.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    for (const auto& [name, fn] :
         {std::pair<const char*, Function>{dialect::functions::kArithmetic, arithmeticFunction},
          std::pair<const char*, Function>{dialect::functions::kDecode, decodeFunction}}) {
        // -1 accepts any number of arguments, which leaves arithmeticFunction to check the count
        // itself.
        if (sqlite3_create_function_v2(db, name, -1, flags, nullptr, fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

}  // namespace db::sqlite
