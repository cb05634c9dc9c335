/*
 * Accumulates SQL aggregates in memory that SQLite keeps for the group, and registers them on a
 * connection. A step function takes a row's value into the state and a value function turns the
 * state into the result. For sums, averages and spreads, the same step with Sign -1 takes a value
 * back out, so they also work over moving windows. The list and single-row aggregates have no such
 * inverse: they gather until their final function, which also frees what they own.
 */
#include "aggregate_functions.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "db/db.h"
#include "function_values.h"
#include "rewriter.h"
#include "value_limits.h"

namespace db::sqlite {

namespace {

// A running sum: whole while every value is and the sum fits, a double after.
struct Sum {
    qint64 integer = 0;
    double real = 0;
    bool integral = true;
    qint64 count = 0;

    void add(const Number& n, int sign) {
        // `sign` is 1 for a value entering and -1 for one leaving, so this is the number of values
        // now held; at 0 the result is NULL.
        count += sign;
        if (integral && n.integral) {
            qint64 next = 0;
            if (!__builtin_add_overflow(integer, sign * n.integer, &next)) {
                integer = next;
                return;
            }
        }
        if (integral) {
            real = static_cast<double>(integer);
            integral = false;
        }
        real += sign * n.value();
    }
    Number value() const { return {integral, integer, real}; }
};

// The first call for a group allocates the state and later calls return the same memory; null
// means out of memory.
Sum* sumOf(sqlite3_context* ctx) {
    return static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)));
}

// A NULL is skipped on leaving a window just as on entering it, otherwise the count would drop
// below the number of values held.
template <int Sign>
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    Sum* sum = sumOf(ctx);
    if (!sum) return sqlite3_result_error_nomem(ctx);
    // The conversion may throw, and a C++ exception must not travel through SQLite's C code, so it
    // ends here as the function's error.
    try {
        sum->add(valueNumber(argv[0]), Sign);
    } catch (const Failure& f) {
        sqlite3_result_error(ctx, f.message, -1);
    }
}

// SUM of no value, or only NULLs, is NULL.
void sumValue(sqlite3_context* ctx) {
    const Sum* sum = sumOf(ctx);
    if (!sum || sum->count == 0) return sqlite3_result_null(ctx);
    resultNumber(ctx, sum->value());
}

// Divides by the values that were not NULL: 2, NULL and 4 give 6 / 2 = 3. The count is tested
// first, so there is no division by zero.
void averageValue(sqlite3_context* ctx) {
    const Sum* sum = sumOf(ctx);
    if (!sum || sum->count == 0) return sqlite3_result_null(ctx);
    resultDouble(ctx, sum->value().value() / static_cast<double>(sum->count));
}

// The spread of the values by Welford's running mean and sum of squared deviations, which a
// value can also leave (a window's), without the cancellation of a sum of squares. Doubles:
// SQLite's aggregate context is aligned for 8 bytes only.
struct Spread {
    qint64 count = 0;
    double mean = 0, deviations = 0;

    // Uses the distance to the mean both before and after the mean moves. Adding 2 and then 4: the
    // mean goes 2, 3, and the second step adds (4 - 2) * (4 - 3) = 2 to the deviations.
    void add(double x) {
        ++count;
        const double before = x - mean;
        mean += before / static_cast<double>(count);
        deviations += before * (x - mean);
    }
    // Reverses add, so `x` must have been added before. Taking 4 out of {2, 4}: before = 4 - 3 =
    // 1, the mean becomes 3 - 1 / 1 = 2 and the deviations 2 - 1 * (4 - 2) = 0.
    void remove(double x) {
        // Starting afresh at zero values avoids dividing by a count of 0 and drops rounding errors
        // gathered so far.
        if (--count == 0) {
            *this = {};
            return;
        }
        const double before = x - mean;
        mean -= before / static_cast<double>(count);
        // Rounding could leave a tiny negative number, whose square root would be NaN in the
        // STDDEV forms.
        deviations = std::max(0.0, deviations - before * (x - mean));
    }
};

template <int Sign>
void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
    if (!spread) return sqlite3_result_error_nomem(ctx);
    try {
        const double x = valueNumber(argv[0]).value();
        if (Sign > 0)
            spread->add(x);
        else
            spread->remove(x);
    } catch (const Failure& f) {
        sqlite3_result_error(ctx, f.message, -1);
    }
}

// VARIANCE and STDDEV (Oracle's: 0 for one value), VAR_SAMP and STDDEV_SAMP (NULL for one),
// VAR_POP and STDDEV_POP; NULL for none.
enum class SpreadKind { Oracle, Sample, Population };
template <SpreadKind Kind, bool Root>
void spreadValue(sqlite3_context* ctx) {
    // Size 0 asks for the existing state without allocating one; it is null when no step stored a
    // value, hence the test of `n` before `spread` is used.
    const auto* spread = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
    const qint64 n = spread ? spread->count : 0;
    if (n == 0 || (Kind == SpreadKind::Sample && n == 1)) return sqlite3_result_null(ctx);
    // One value would make the divisor n - 1 zero, so this case is answered before the division.
    if (Kind == SpreadKind::Oracle && n == 1) return sqlite3_result_int64(ctx, 0);
    // For 2 and 4 the deviations are 2: the population form gives 2 / 2 = 1, the others 2 / 1 = 2.
    const double variance =
        spread->deviations / static_cast<double>(Kind == SpreadKind::Population ? n : n - 1);
    resultDouble(ctx, Root ? std::sqrt(variance) : variance);
}

// LISTAGG: ora_listagg(x, delimiter, key1, order1, key2, order2, ...), the rewriter's form of
// LISTAGG(x, delimiter) WITHIN GROUP (ORDER BY key1, key2, ...). An order is 0 ascending with
// NULLs last, 1 descending with NULLs first, 2 ascending with NULLs first, 3 descending with
// NULLs last. NULL values are left out; none left is NULL.
struct ListKey {
    int type = SQLITE_NULL;
    double number = 0;
    QByteArray text;
};
struct ListItem {
    QByteArray text;
    std::vector<ListKey> keys;
};
// Has members with constructors, so it lives on the heap and SQLite's raw aggregate memory holds
// just a pointer to it.
struct List {
    std::vector<ListItem> items;
    std::vector<int> orders;
    QByteArray delimiter;
};

// Copies the key out of SQLite's value, which is valid only during the step, while sorting waits
// for the final call. Numbers are kept as doubles, anything else but NULL as text.
ListKey listKey(sqlite3_value* v) {
    ListKey key;
    key.type = sqlite3_value_type(v);
    if (key.type == SQLITE_INTEGER || key.type == SQLITE_FLOAT)
        key.number = sqlite3_value_double(v);
    else if (key.type != SQLITE_NULL)
        key.text = valueText(v);
    return key;
}

// Whether `a` sorts before `b` by an order of ora_listagg; numbers before text, as SQLite sorts.
bool listKeyBefore(const ListKey& a, const ListKey& b, int order) {
    const bool descending = order == 1 || order == 3;
    const bool nullsFirst = order == 1 || order == 2;
    const bool aNull = a.type == SQLITE_NULL, bNull = b.type == SQLITE_NULL;
    // NULLs are placed here, before the direction is applied, so descending order does not flip
    // them. Two NULLs are equal: neither sorts before the other.
    if (aNull || bNull) return aNull != bNull && aNull == nullsFirst;
    const bool aNumber = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
    const bool bNumber = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
    int c = 0;
    if (aNumber != bNumber)
        c = aNumber ? -1 : 1;
    else if (aNumber)
        c = a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    else
        c = a.text.compare(b.text);
    // Descending turns the whole comparison round, so text then comes before numbers. Equal keys
    // give false both ways, as the sort requires.
    return descending ? c > 0 : c < 0;
}

List** listOf(sqlite3_context* ctx, int bytes) {
    return static_cast<List**>(sqlite3_aggregate_context(ctx, bytes));
}

// Arguments from index 2 on come in pairs: keys at 2, 4, ... and their orders at 3, 5, ...
void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    List** slot = listOf(ctx, sizeof(List*));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    // New aggregate memory is zero-filled, so a null pointer marks the group's first row. The
    // delimiter and the orders are taken from that row alone, even if its value is NULL.
    if (!*slot) {
        *slot = new List;
        if (argc > 1) (*slot)->delimiter = valueText(argv[1]);
        for (int k = 3; k < argc; k += 2) (*slot)->orders.push_back(sqlite3_value_int(argv[k]));
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    ListItem item{valueText(argv[0]), {}};
    for (int k = 2; k < argc; k += 2) item.keys.push_back(listKey(argv[k]));
    (*slot)->items.push_back(std::move(item));
}

void listaggFinal(sqlite3_context* ctx) {
    List** slot = listOf(ctx, 0);
    // Takes ownership, so the list is freed on every way out, including a group whose values were
    // all NULL.
    std::unique_ptr<List> list(slot ? *slot : nullptr);
    if (!list || list->items.empty()) return sqlite3_result_null(ctx);
    // Stable, so items with equal keys stay in the order in which SQLite delivered them.
    std::stable_sort(list->items.begin(), list->items.end(),
                     [&](const ListItem& a, const ListItem& b) {
                         for (size_t k = 0; k < a.keys.size() && k < list->orders.size(); ++k) {
                             // A key decides as soon as one side sorts first; the next key is
                             // consulted only on a tie.
                             if (listKeyBefore(a.keys[k], b.keys[k], list->orders[k])) return true;
                             if (listKeyBefore(b.keys[k], a.keys[k], list->orders[k])) return false;
                         }
                         return false;
                     });
    // The first item goes in without a delimiter. Appending stops once the text has passed the
    // limit, so a huge group is not joined in full; resultText then receives the overlong text,
    // not one cut to fit.
    QByteArray text = list->items.front().text;
    for (size_t k = 1; k < list->items.size() && text.size() <= kMaxConcatenationBytes; ++k)
        text += list->delimiter + list->items[k].text;
    try {
        resultText(ctx, text);
    } catch (const Failure& f) {
        sqlite3_result_error(ctx, f.message, -1);
    }
}

struct SingleRow {
    sqlite3_value* value = nullptr;
    qint64 rows = 0;
};

// Rows are counted whatever their value, so a second row is an error even if either holds NULL.
void singleRowStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!state) return sqlite3_result_error_nomem(ctx);
    if (++state->rows > 1)
        return sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row",
                                    -1);
    // The argument is valid only during this call, so the state keeps its own copy, released in
    // singleRowFinal.
    state->value = sqlite3_value_dup(argv[0]);
    if (!state->value) sqlite3_result_error_nomem(ctx);
}

void singleRowFinal(sqlite3_context* ctx) {
    auto* state = static_cast<SingleRow*>(sqlite3_aggregate_context(ctx, 0));
    // No row at all gives NULL, as a scalar subquery does. A row holding NULL has a copy and goes
    // the normal way.
    if (!state || !state->value) return sqlite3_result_null(ctx);
    // SQLite copies the result, so the state's value can be freed right after.
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace

void registerAggregateFunctions(sqlite3* db) {
    // As window functions too: SUM(x) OVER (...).
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // The value function is passed twice, as final and as current-value callback: it changes
    // nothing and the state owns nothing that would need freeing.
    check(db, sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep<1>, sumValue,
                                             sumValue, sumStep<-1>, nullptr));
    check(db, sqlite3_create_window_function(db, "avg", 1, flags, nullptr, sumStep<1>, averageValue,
                                             averageValue, sumStep<-1>, nullptr));
    // The six share one state and one pair of steps, and differ just in how the value function
    // reads them.
    const struct {
        const char* name;
        void (*value)(sqlite3_context*);
    } spreads[] = {
        {"variance", spreadValue<SpreadKind::Oracle, false>},
        {"stddev", spreadValue<SpreadKind::Oracle, true>},
        {"var_samp", spreadValue<SpreadKind::Sample, false>},
        {"stddev_samp", spreadValue<SpreadKind::Sample, true>},
        {"var_pop", spreadValue<SpreadKind::Population, false>},
        {"stddev_pop", spreadValue<SpreadKind::Population, true>},
    };
    for (const auto& spread : spreads)
        check(db,
              sqlite3_create_window_function(db, spread.name, 1, flags, nullptr, spreadStep<1>,
                                             spread.value, spread.value, spreadStep<-1>, nullptr));
    // -1 accepts any number of arguments, needed because the sort keys vary. With no inverse step,
    // this and the next one cannot be used with OVER.
    check(db, sqlite3_create_function_v2(db, dialect::functions::kListagg, -1, flags, nullptr,
                                         nullptr, listaggStep, listaggFinal, nullptr));
    check(db, sqlite3_create_function_v2(db, dialect::functions::kSingleRow, 1, flags, nullptr,
                                         nullptr, singleRowStep, singleRowFinal, nullptr));
}

}  // namespace db::sqlite
