// Values of the SQL functions that give SQLite Oracle's meaning: the stored form of dates,
// Oracle's reading of text as a number, and results as Oracle gives them ('' is NULL, text is
// capped).
#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>

#include "value_limits.h"

namespace db::sqlite {

// A failure carries Oracle's message to sqlite3_result_error.
struct Failure {
    const char* message;
};

inline constexpr qint64 kSecondsPerDay = 86400;

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS": seconds since the start of Julian
// day 0; false when the text is no date.
bool parseDate(const QByteArray& text, qint64* seconds);
QByteArray dateText(qint64 seconds);  // "YYYY-MM-DD HH:MM:SS"

struct Number {
    bool integral = false;
    qint64 integer = 0;
    double real = 0;
    double value() const { return integral ? static_cast<double>(integer) : real; }
};
// Oracle's implicit TO_NUMBER: blanks around an optional sign, digits with at most one decimal
// point, an optional exponent. Throws Failure: ORA-01722, or ORA-01426 on overflow.
Number parseNumber(const QByteArray& text);

// The text of a value as Oracle converts it; a null QByteArray for NULL.
QByteArray valueText(sqlite3_value* v);
// The number in a value, a number or text that reads as one; throws Failure as parseNumber.
Number valueNumber(sqlite3_value* v);
// The date in a value in the stored form; false for anything else.
bool valueDate(sqlite3_value* v, QDateTime* date);

// Oracle has no empty string: an empty text is NULL. Throws Failure ORA-01489 beyond
// kMaxConcatenationBytes.
void resultText(sqlite3_context* ctx, const QByteArray& text);
void resultNumber(sqlite3_context* ctx, const Number& n);
void resultDouble(sqlite3_context* ctx, double value);  // whole values as integers
void resultDate(sqlite3_context* ctx, const QDateTime& date);

using SqlFunction = void (*)(sqlite3_context*, int, sqlite3_value**);
// A function whose Failure becomes its SQL error.
template <void (*Body)(sqlite3_context*, int, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        Body(ctx, argc, argv);
    } catch (const Failure& f) {
        sqlite3_result_error(ctx, f.message, -1);
    }
}

// Whether any argument is NULL.
bool anyNull(int argc, sqlite3_value** argv);

// A function that is NULL when any argument is, and whose Failure becomes its SQL error: the
// body reads its arguments knowing none is NULL.
template <void (*Body)(sqlite3_context*, int, sqlite3_value**)>
void strict(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    guarded<Body>(ctx, argc, argv);
}

struct FunctionEntry {
    const char* name;
    int args;  // -1: any number
    SqlFunction fn;
};
// Registers deterministic functions; throws db::Error when SQLite refuses one.
void registerFunctions(sqlite3* db, const FunctionEntry* entries, size_t count);
template <size_t N>
void registerFunctions(sqlite3* db, const FunctionEntry (&entries)[N]) {
    registerFunctions(db, entries, N);
}

}  // namespace db::sqlite
