#include "dialect_functions.h"

#include <QString>
#include <cmath>
#include <vector>

#include "../src/value_text.h"
#include "date_format.h"
#include "db/db.h"
#include "operator_functions.h"
#include "value_limits.h"

namespace db::sqlite {

QByteArray currentSysdate(sqlite3* db) {
    ServerExtension* ext = serverExtension();
    return dateTimeText(ext ? ext->currentTime(db) : QDateTime::currentDateTime()).toUtf8();
}

namespace {

// The text of a value as Oracle converts it; a null QByteArray for NULL.
QByteArray textOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return numberText(static_cast<qint64>(sqlite3_value_int64(v))).toUtf8();
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(v)).toUtf8();
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return QByteArray(p ? p : "", sqlite3_value_bytes(v));
        }
    }
}

// Oracle has no empty string: an empty result is NULL.
void resultText(sqlite3_context* ctx, const QByteArray& text) {
    if (text.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool isAscii(const QByteArray& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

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
    for (int i = 0; i < argc; ++i) text += textOf(argv[i]);
    if (text.size() > kMaxConcatenationBytes)
        return sqlite3_result_error(ctx, kConcatenationTooLong, -1);
    resultText(ctx, text);
}

void toDateFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QByteArray text = textOf(argv[0]);
    if (text.isNull()) return sqlite3_result_null(ctx);
    const QString format = argc > 1 ? QString::fromUtf8(textOf(argv[1])) : QString();
    const QDateTime dt = parseOracleDate(QString::fromUtf8(text), format);
    if (!dt.isValid())
        return sqlite3_result_error(ctx, "ORA-01861: literal does not match format string", -1);
    resultText(ctx, dateTimeText(dt).toUtf8());
}

template <bool Upper>
void caseFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QByteArray text = textOf(argv[0]);
    if (text.isNull()) return sqlite3_result_null(ctx);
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
    const QByteArray pattern = textOf(argv[0]);
    const QByteArray text = textOf(argv[1]);
    if (pattern.isNull() || text.isNull()) return sqlite3_result_null(ctx);
    QChar escape;
    if (argc > 2) {
        const QString e = QString::fromUtf8(textOf(argv[2]));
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

// substr(s, position [, length]): position 0 counts as 1, negative from the end.
void substrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QByteArray raw = textOf(argv[0]);
    if (raw.isNull() || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc > 2 && sqlite3_value_type(argv[2]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    const QString s = QString::fromUtf8(raw);
    const qint64 size = s.size();
    qint64 pos = static_cast<qint64>(std::trunc(sqlite3_value_double(argv[1])));
    if (pos == 0) pos = 1;
    if (pos < 0) pos = size + pos + 1;
    if (pos < 1 || pos > size) return sqlite3_result_null(ctx);
    qint64 length = size - pos + 1;
    if (argc > 2) {
        const double l = std::trunc(sqlite3_value_double(argv[2]));
        if (l < 1) return sqlite3_result_null(ctx);
        length = std::min<qint64>(length, static_cast<qint64>(std::min(l, 1e12)));
    }
    resultText(ctx, s.mid(pos - 1, length).toUtf8());
}

void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL ||
        (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    const int places = argc > 1 ? static_cast<int>(std::trunc(sqlite3_value_double(argv[1]))) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && places >= 0)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    sqlite3_result_double(ctx, roundDecimal(sqlite3_value_double(argv[0]), places));
}

}  // namespace

double roundDecimal(double value, int places) {
    if (!std::isfinite(value) || value == 0) return value;
    // The value's 15 significant decimal digits, as a decimal NUMBER holds it:
    // value = 0.<digits> * 10^exponent.
    const QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = sci.mid(e + 1).toInt() + 1;
    const int keep = exponent + places;
    if (keep < 0) return 0.0;
    if (keep >= digits.size()) return value;
    qint64 kept = keep == 0 ? 0 : digits.left(keep).toLongLong();
    if (digits[keep].digitValue() >= 5) ++kept;  // half away from zero
    const double rounded = QStringLiteral("%1e%2").arg(kept).arg(exponent - keep).toDouble();
    return value < 0 ? -rounded : rounded;
}

void registerDialectFunctions(sqlite3* db, ConnectionContext* context) {
    struct Entry {
        const char* name;
        int args;
        bool deterministic;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Entry entries[] = {
        {"ora_user", 0, false, userFunction},
        {"ora_concat", -1, true, concatFunction},
        {"ora_invalid_number", 0, false, invalidNumberFunction},
        {"ora_to_date", 1, true, toDateFunction},
        {"ora_to_date", 2, true, toDateFunction},
        {"upper", 1, true, caseFunction<true>},
        {"lower", 1, true, caseFunction<false>},
        {"like", 2, true, likeFunction},
        {"like", 3, true, likeFunction},
        {"substr", 2, true, substrFunction},
        {"substr", 3, true, substrFunction},
        {"round", 1, true, roundFunction},
        {"round", 2, true, roundFunction},
    };
    for (const Entry& e : entries) {
        const int flags = SQLITE_UTF8 | (e.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, e.name, e.args, flags, context, e.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    registerOperatorFunctions(db);
}

}  // namespace db::sqlite
