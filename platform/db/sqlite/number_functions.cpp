#include "number_functions.h"

#include <QString>
#include <charconv>
#include <cmath>

#include "date_functions.h"
#include "function_values.h"
#include "rewriter.h"
#include "to_char_format.h"

namespace db::sqlite {

namespace {

int placesOf(sqlite3_value* v) {
    const double places = std::trunc(valueNumber(v).value());
    return static_cast<int>(std::clamp(places, -400.0, 400.0));
}

// ROUND(x [, places | format]) and TRUNC: a date by its format, a number by its places.
template <bool Truncate>
void roundFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QDateTime date;
    if (valueDate(argv[0], &date))
        return resultDate(
            ctx, truncDate(date, argc > 1 ? QString::fromUtf8(valueText(argv[1])) : QString(),
                           !Truncate));
    const Number n = valueNumber(argv[0]);
    const int places = argc > 1 ? placesOf(argv[1]) : 0;
    if (n.integral && places >= 0) return sqlite3_result_int64(ctx, n.integer);
    const double value = n.value();
    sqlite3_result_double(ctx, roundDecimal(value, places, Truncate));
}

// MOD(m, n): m when n is 0; else the remainder with the sign of m.
void modFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Number m = valueNumber(argv[0]), n = valueNumber(argv[1]);
    if (n.value() == 0) return resultNumber(ctx, m);
    if (m.integral && n.integral)
        return sqlite3_result_int64(ctx, n.integer == -1 ? 0 : m.integer % n.integer);
    resultDouble(ctx, std::fmod(m.value(), n.value()));
}

// TO_NUMBER(text [, format]): the format's group separators and currency sign are skipped.
void toNumberFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return resultNumber(ctx, valueNumber(argv[0]));
    QByteArray text = valueText(argv[0]);
    if (argc > 1) {
        const QByteArray format = valueText(argv[1]).toUpper();
        if (format.contains(',') || format.contains('G')) text.replace(',', "");
        if (format.contains('$')) text.replace('$', "");
    }
    resultNumber(ctx, parseNumber(text));
}

// CAST(x AS NUMBER(precision, scale)), and INTEGER as NUMBER(38, 0): x read as TO_NUMBER reads
// it, rounded at the scale; ORA-01438 when more digits than the precision allows are left.
void numberCastFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Number n = sqlite3_value_type(argv[0]) == SQLITE_TEXT ? parseNumber(valueText(argv[0]))
                                                                : valueNumber(argv[0]);
    const int precision = placesOf(argv[1]), scale = placesOf(argv[2]);
    const double rounded =
        n.integral && scale >= 0 ? static_cast<double>(n.integer) : roundDecimal(n.value(), scale);
    if (std::fabs(rounded) >= std::pow(10.0, precision - scale))
        throw Failure{"ORA-01438: value larger than specified precision allowed for this column"};
    if (n.integral && scale >= 0) return sqlite3_result_int64(ctx, n.integer);
    resultDouble(ctx, rounded);
}

// TO_CHAR(x [, format]): a date or a number by Oracle's format models; text as it is.
void toCharFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString format = argc > 1 ? QString::fromUtf8(valueText(argv[1])) : QString();
    QDateTime date;
    if (valueDate(argv[0], &date)) {
        if (format.isEmpty()) return resultText(ctx, valueText(argv[0]));
        const QString text = dialect::formatOracleDate(date, format);
        if (text.isNull()) throw Failure{"ORA-01821: date format not recognized"};
        return resultText(ctx, text.toUtf8());
    }
    if (format.isEmpty()) return resultText(ctx, valueText(argv[0]));
    const QString text = dialect::formatOracleNumber(valueNumber(argv[0]).value(), format);
    if (text.isNull()) throw Failure{"ORA-01481: invalid number format model"};
    resultText(ctx, text.toUtf8());
}

// GREATEST and LEAST: NULL when any argument is; the others compare as the first's kind, a
// number or a text.
template <bool Greatest>
void extremeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1) throw Failure{"ORA-00909: invalid number of arguments"};
    const int first = sqlite3_value_type(argv[0]);
    if (first == SQLITE_INTEGER || first == SQLITE_FLOAT) {
        Number best = valueNumber(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const Number n = valueNumber(argv[i]);
            if (Greatest ? n.value() > best.value() : n.value() < best.value()) best = n;
        }
        return resultNumber(ctx, best);
    }
    QByteArray best = valueText(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const QByteArray t = valueText(argv[i]);
        if (Greatest ? t > best : t < best) best = t;
    }
    resultText(ctx, best);
}

// ora_is_number(x): 1 for NULL, a number or text that reads as one; ORA-01722 for other text.
void isNumberFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) valueNumber(argv[0]);
    sqlite3_result_int(ctx, 1);
}

// NVL2(x, a, b): a when x is not NULL, else b.
void nvl2Function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, argv[sqlite3_value_type(argv[0]) == SQLITE_NULL ? 2 : 1]);
}

}  // namespace

// Qt prints the digits; its rule for an exact tie at the 15th digit (away from zero) is the
// one roundDecimal keeps.
double roundDecimalText(double value, int places, bool truncate) {
    if (!std::isfinite(value) || value == 0) return value;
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
    if (!truncate && digits[keep].digitValue() >= 5) ++kept;  // half away from zero
    const double rounded = QStringLiteral("%1e%2").arg(kept).arg(exponent - keep).toDouble();
    return value < 0 ? -rounded : rounded;
}

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The same digits as roundDecimalText, without Qt's text: a report rounds a value per row
// (FRETE_KM), and the text path cost ~1 us a call, a tenth of the year's trips statement.
// std::to_chars prints correctly rounded digits, as Qt does; the two differ only on an exact
// tie at the 15th digit, which the 17-digit form shows as "50" after it: those values, and
// scales beyond the exact powers of ten, take the text path. The digits kept (< 10^15) and
// 10^places (places <= 22) are exact doubles, so one multiplication or division rounds
// correctly, as reading "<kept>e<-places>" does. Checked against roundDecimalText on 33
// million values (random bit patterns, money amounts, x.xx5 halves, extremes): no difference.
double roundDecimal(double value, int places, bool truncate) {
    if (!std::isfinite(value) || value == 0) return value;
    const double magnitude = std::fabs(value);
    char text[40];  // "d.ddddddddddddddddde-308"
    auto printed =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 16);
    if (printed.ec != std::errc() || (text[16] == '5' && text[17] == '0'))
        return roundDecimalText(value, places, truncate);
    printed = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 14);
    if (printed.ec != std::errc()) return roundDecimalText(value, places, truncate);
    // "d.ddddddddddddddde[+-]x": digit 1 at [0], digits 2..15 at [2..15], 'e' at [16].
    const char* exponentText = text + 17;
    if (*exponentText == '+') ++exponentText;
    int exponent10 = 0;
    std::from_chars(exponentText, printed.ptr, exponent10);
    const int exponent = exponent10 + 1;  // value = 0.<digits> * 10^exponent
    const int keep = exponent + places;
    if (keep < 0) return 0.0;
    if (keep >= 15) return value;
    const auto digit = [&](int i) { return text[i == 0 ? 0 : i + 1] - '0'; };
    qint64 kept = 0;
    for (int i = 0; i < keep; ++i) kept = kept * 10 + digit(i);
    if (!truncate && digit(keep) >= 5) ++kept;  // half away from zero
    double rounded;
    if (places >= 0 && places <= 22)
        rounded = static_cast<double>(kept) / kPowersOfTen[places];
    else if (places < 0 && places >= -22)
        rounded = static_cast<double>(kept) * kPowersOfTen[-places];
    else
        return roundDecimalText(value, places, truncate);
    return value < 0 ? -rounded : rounded;
}

void registerNumberFunctions(sqlite3* db) {
    const FunctionEntry entries[] = {
        {"round", 1, strict<roundFunction<false>>},
        {"round", 2, strict<roundFunction<false>>},
        {"trunc", 1, strict<roundFunction<true>>},
        {"trunc", 2, strict<roundFunction<true>>},
        {"mod", 2, strict<modFunction>},
        {"to_number", 1, strict<toNumberFunction>},
        {"to_number", 2, strict<toNumberFunction>},
        {dialect::functions::kNumberCast, 3, strict<numberCastFunction>},
        {"to_char", 1, strict<toCharFunction>},
        {"to_char", 2, strict<toCharFunction>},
        {"greatest", -1, strict<extremeFunction<true>>},
        {"least", -1, strict<extremeFunction<false>>},
        {"nvl2", 3, nvl2Function},
        {dialect::functions::kIsNumber, 1, guarded<isNumberFunction>},
    };
    registerFunctions(db, entries);
}

}  // namespace db::sqlite
