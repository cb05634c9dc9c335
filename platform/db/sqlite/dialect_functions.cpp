#include "dialect_functions.h"

#include <QString>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "../src/value_text.h"
#include "aggregate_functions.h"
#include "date_format.h"
#include "date_functions.h"
#include "db/db.h"
#include "function_values.h"
#include "math_functions.h"
#include "number_functions.h"
#include "operator_functions.h"
#include "text_functions.h"
#include "value_limits.h"

namespace db::sqlite {

QByteArray currentSysdate(sqlite3* db) {
    ServerExtension* ext = serverExtension();
    return dateTimeText(ext ? ext->currentTime(db) : QDateTime::currentDateTime()).toUtf8();
}

namespace {

bool isAscii(QByteArrayView text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// USER. Registered as deterministic and direct-only: SQLite then computes it once per run of a
// statement instead of once per row (twice a row in the trips statement, with its TRIM), and
// refuses it in a view, a trigger or the schema. The login does not change while its
// connection lives.
void userFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    auto* context = static_cast<ConnectionContext*>(sqlite3_user_data(ctx));
    resultText(ctx, context->state.user.toUtf8());
}

void invalidNumberFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
}

// `||`: NULL-tolerant, and refused past Oracle's 4000 bytes before anything is copied.
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    qint64 texts = 0;  // numbers and dates add a few bytes each, counted once joined
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) texts += sqlite3_value_bytes(argv[i]);
    }
    if (texts > kMaxConcatenationBytes) return sqlite3_result_error(ctx, kConcatenationTooLong, -1);
    QByteArray text;
    for (int i = 0; i < argc; ++i) text += valueText(argv[i]);
    resultText(ctx, text);
}

void toDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QByteArray text = valueText(argv[0]);
    const QString format = argc > 1 ? QString::fromUtf8(valueText(argv[1])) : QString();
    dialect::DateReadError why;
    const QDateTime dt = dialect::parseOracleDate(QString::fromUtf8(text), format, &why);
    if (!dt.isValid()) return sqlite3_result_error(ctx, why.text().toUtf8().constData(), -1);
    resultText(ctx, dateTimeText(dt).toUtf8());
}

template <bool Upper>
void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QByteArray text = valueText(argv[0]);
    if (isAscii(text)) {
        text = Upper ? text.toUpper() : text.toLower();
    } else {
        const QString s = QString::fromUtf8(text);
        text = (Upper ? s.toUpper() : s.toLower()).toUtf8();
    }
    resultText(ctx, text);
}

// Pattern items of LIKE: a literal character, '_' (one) or '%' (any run).
struct PatternItem {
    enum Kind { Literal, One, Any } kind;
    QChar c;
};

bool likeMatch(const std::vector<PatternItem>& p, const QString& s) {
    size_t pi = 0, si = 0, starP = SIZE_MAX, starS = 0;
    const size_t pn = p.size(), sn = static_cast<size_t>(s.size());
    while (si < sn) {
        if (pi < pn && p[pi].kind == PatternItem::Any) {
            starP = pi++;
            starS = si;
        } else if (pi < pn && (p[pi].kind == PatternItem::One || p[pi].c == s[si])) {
            ++pi;
            ++si;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi].kind == PatternItem::Any) ++pi;
    return pi == pn;
}

// like(pattern, text [, escape]): case-sensitive, as Oracle's LIKE.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QByteArray pattern = valueText(argv[0]);
    const QByteArray text = valueText(argv[1]);
    if (pattern.isNull() || text.isNull()) return sqlite3_result_null(ctx);
    QChar escape;
    if (argc > 2) {
        const QString e = QString::fromUtf8(valueText(argv[2]));
        if (e.size() != 1)
            return sqlite3_result_error(
                ctx, "ORA-01425: escape character must be character string of length 1", -1);
        escape = e[0];
    }
    const QString p = QString::fromUtf8(pattern);
    std::vector<PatternItem> items;
    items.reserve(p.size());
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!escape.isNull() && c == escape && i + 1 < p.size())
            items.push_back({PatternItem::Literal, p[++i]});
        else if (c == QLatin1Char('%'))
            items.push_back({PatternItem::Any, c});
        else if (c == QLatin1Char('_'))
            items.push_back({PatternItem::One, c});
        else
            items.push_back({PatternItem::Literal, c});
    }
    sqlite3_result_int(ctx, likeMatch(items, QString::fromUtf8(text)) ? 1 : 0);
}

// The part substr(s, position [, length]) takes of a text of `size` characters, as its first
// index (from 0) and its length; none when it is empty. Position 0 counts as 1, a negative one
// from the end.
std::optional<std::pair<qint64, qint64>> substringSpan(int argc, sqlite3_value** argv,
                                                       qint64 size) {
    qint64 pos = static_cast<qint64>(std::trunc(sqlite3_value_double(argv[1])));
    if (pos == 0) pos = 1;
    if (pos < 0) pos = size + pos + 1;
    if (pos < 1 || pos > size) return std::nullopt;
    qint64 length = size - pos + 1;
    if (argc > 2) {
        const double l = std::trunc(sqlite3_value_double(argv[2]));
        if (l < 1) return std::nullopt;
        length = std::min<qint64>(length, static_cast<qint64>(std::min(l, 1e12)));
    }
    return std::pair{pos - 1, length};
}

// substr(s, position [, length]).
void substrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Text in ASCII (a report's invoice list, per row) counts its characters in bytes: cut in
    // place, without the round trip through UTF-16 below that cost ~1.8 us a call.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // The bytes as they are: sqlite3_value_text would copy them to add a terminating zero.
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        const qint64 size = sqlite3_value_bytes(argv[0]);
        if (size > 0 && isAscii(QByteArrayView(bytes, size))) {
            const auto span = substringSpan(argc, argv, size);
            if (!span) return sqlite3_result_null(ctx);
            if (span->second > kMaxConcatenationBytes) throw Failure{kConcatenationTooLong};
            return sqlite3_result_text(ctx, bytes + span->first, static_cast<int>(span->second),
                                       SQLITE_TRANSIENT);
        }
    }
    const QString s = QString::fromUtf8(valueText(argv[0]));
    const auto span = substringSpan(argc, argv, s.size());
    if (!span) return sqlite3_result_null(ctx);
    resultText(ctx, s.mid(span->first, span->second).toUtf8());
}

}  // namespace

void registerDialectFunctions(sqlite3* db, ConnectionContext* context) {
    struct Entry {
        const char* name;
        int args;
        int flags;  // beside SQLITE_UTF8
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    constexpr int deterministic = SQLITE_DETERMINISTIC;
    const Entry entries[] = {
        {"ora_user", 0, SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, guarded<userFunction>},
        {"ora_concat", -1, deterministic, guarded<concatFunction>},
        {"ora_invalid_number", 0, 0, invalidNumberFunction},
        {"ora_to_date", 1, deterministic, strict<toDateFunction>},
        {"ora_to_date", 2, deterministic, strict<toDateFunction>},
        {"upper", 1, deterministic, strict<caseFunction<true>>},
        {"lower", 1, deterministic, strict<caseFunction<false>>},
        {"like", 2, deterministic, likeFunction},
        {"like", 3, deterministic, likeFunction},
        {"substr", 2, deterministic, strict<substrFunction>},
        {"substr", 3, deterministic, strict<substrFunction>},
    };
    for (const Entry& e : entries) {
        const int flags = SQLITE_UTF8 | e.flags;
        if (sqlite3_create_function_v2(db, e.name, e.args, flags, context, e.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    registerOperatorFunctions(db);
    registerNumberFunctions(db);
    registerMathFunctions(db);
    registerTextFunctions(db);
    registerDateFunctions(db);
    registerAggregateFunctions(db);
}

}  // namespace db::sqlite
