/*
 * Computes scalar math functions and text length for SQL calls, and registers them on a
 * connection. The math bodies read their arguments with valueNumber, test the domain where there
 * is one, and mostly return through resultDouble, where an infinite result becomes ORA-01426. The
 * strict wrapper deals with NULL arguments and thrown Failures, so the bodies do neither.
 */
#include "math_functions.h"

#include <cmath>
#include <limits>

#include "function_values.h"

namespace db::sqlite {

namespace {

constexpr const char* kOutOfRange = "ORA-01428: argument is out of range";

void absFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Number n = valueNumber(argv[0]);
    // The smallest 64-bit integer has no positive counterpart and negating it would overflow, so
    // it goes through the double instead.
    if (n.integral && n.integer != std::numeric_limits<qint64>::min())
        return sqlite3_result_int64(ctx, n.integer < 0 ? -n.integer : n.integer);
    resultDouble(ctx, std::fabs(n.value()));
}

void signFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double v = valueNumber(argv[0]).value();
    sqlite3_result_int(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
}

double ceilOf(double v) {
    return std::ceil(v);
}
double floorOf(double v) {
    return std::floor(v);
}

template <double (*Round)(double)>
void roundToWholeFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Number n = valueNumber(argv[0]);
    // An integer is already whole; returning it directly keeps digits a double would lose.
    if (n.integral) return sqlite3_result_int64(ctx, n.integer);
    resultDouble(ctx, Round(n.real));
}

void sqrtFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double v = valueNumber(argv[0]).value();
    if (v < 0) throw Failure{kOutOfRange};
    resultDouble(ctx, std::sqrt(v));
}

void expFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultDouble(ctx, std::exp(valueNumber(argv[0]).value()));
}

void lnFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double v = valueNumber(argv[0]).value();
    // Zero is refused too: its logarithm is minus infinity and would otherwise surface as an
    // overflow.
    if (v <= 0) throw Failure{kOutOfRange};
    resultDouble(ctx, std::log(v));
}

// LOG(base, n); Oracle has no one-argument LOG.
void logFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Registered for any number of arguments, so the count is checked here. strict runs earlier,
    // so a NULL argument gives NULL whatever the count.
    if (argc != 2) throw Failure{"ORA-00909: invalid number of arguments"};
    const double base = valueNumber(argv[0]).value(), v = valueNumber(argv[1]).value();
    // A base of 1 has the logarithm 0, which would be the divisor below.
    if (base <= 0 || base == 1 || v <= 0) throw Failure{kOutOfRange};
    resultDouble(ctx, std::log(v) / std::log(base));
}

// POWER(m, n): a negative m takes whole exponents only; 0 to a negative power has no value.
void powerFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const double m = valueNumber(argv[0]).value(), n = valueNumber(argv[1]).value();
    // POWER(-2, 3) is -8, while POWER(-8, 0.5) and POWER(0, -1) are refused; POWER(0, 0) passes
    // and gives 1.
    if ((m < 0 && n != std::trunc(n)) || (m == 0 && n < 0)) throw Failure{kOutOfRange};
    resultDouble(ctx, std::pow(m, n));
}

// LENGTH in characters of the value as Oracle converts it to text; a blob's in bytes.
void lengthFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    const QByteArray text = valueText(argv[0]);
    if (text.isEmpty()) return sqlite3_result_null(ctx);
    qint64 characters = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "né" is the bytes 6E C3 A9
    // and counts 2.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    sqlite3_result_int64(ctx, characters);
}

}  // namespace

void registerMathFunctions(sqlite3* db) {
    const FunctionEntry entries[] = {
        {"abs", 1, strict<absFunction>},
        {"sign", 1, strict<signFunction>},
        {"ceil", 1, strict<roundToWholeFunction<ceilOf>>},
        {"floor", 1, strict<roundToWholeFunction<floorOf>>},
        {"sqrt", 1, strict<sqrtFunction>},
        {"exp", 1, strict<expFunction>},
        {"ln", 1, strict<lnFunction>},
        {"log", -1, strict<logFunction>},
        {"power", 2, strict<powerFunction>},
        {"length", 1, strict<lengthFunction>},
    };
    registerFunctions(db, entries);
}

}  // namespace db::sqlite
