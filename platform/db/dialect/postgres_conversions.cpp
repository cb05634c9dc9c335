// PostgreSQL: Oracle's format models in TO_CHAR and TO_DATE, and text literals given to number
// functions, where the server's own reading departs from Oracle's.
#include <initializer_list>
#include <vector>

#include "db/db.h"
#include "rewrite_passes.h"
#include "to_char_format.h"

namespace db::dialect::rewrite {

namespace {

// The format of a two-argument call `f(x, 'format')`: the index of the literal, or -1.
int literalFormat(const Tokens& t, int open, int close) {
    const int format = prevSig(t, close);
    if (format <= open || t[format].kind != TokenKind::String ||
        !sigIs(t, prevSig(t, format), QLatin1StringView(",")))
        return -1;
    return argumentCommas(t, open, close).size() == 1 ? format : -1;
}

// TO_CHAR(x, 'format') at `i`: a number format stays, and a number too long for it fills the
// format's width and one more with '#' (PostgreSQL keeps a sign's place); a date format has its
// FM spread over the elements it covers; anything else is refused as Oracle refuses it.
void toCharFormat(Tokens& t, int i, int close, int format) {
    const QString oracle = unquote(t[format]);
    if (!formatOracleNumber(0, oracle).isNull()) {
        t.insert(t.begin() + close + 1,
                 {symbol(QStringLiteral(",")), space(), stringLiteral(QStringLiteral("^.*#.*$")),
                  symbol(QStringLiteral(",")), space(), stringLiteral(numberOverflowText(oracle)),
                  symbol(QStringLiteral(")"))});
        t.insert(t.begin() + i,
                 {word(QStringLiteral("regexp_replace")), symbol(QStringLiteral("("))});
        return;
    }
    const QString postgres = postgresDateFormat(oracle);
    if (!postgres.isNull()) {
        t[format] = stringLiteral(postgres);
        return;
    }
    if (oracle.contains(QLatin1Char('9')) || oracle.contains(QLatin1Char('0')))
        throw Error(QStringLiteral("ORA-01481: invalid number format model"), 1481);
    throw Error(QStringLiteral("ORA-01821: date format not recognized"), 1821);
}

// YY or RR of a format, outside quoted text: its position, or -1. YYYY and RRRR are no match.
qsizetype twoDigitYear(const QString& upper, QChar letter) {
    bool quoted = false;
    for (qsizetype i = 0; i + 1 < upper.size(); ++i) {
        if (upper[i] == QLatin1Char('"')) quoted = !quoted;
        if (quoted || upper[i] != letter || upper[i + 1] != letter) continue;
        qsizetype end = i;
        while (end < upper.size() && upper[end] == letter) ++end;
        if (end - i == 2) return i;
        i = end - 1;
    }
    return -1;
}

// TO_DATE(x, '...YY...') as Oracle reads the year: YY in the current century, RR in the
// century that puts it within 50 years of now. PostgreSQL reads both as the year nearest
// 2020, so x is read with YYYY (a two-digit year gives year 0-99; 00 is 1 BC) and moved:
//   (SELECT CASE WHEN EXTRACT(YEAR FROM ora$d) >= 100 THEN ora$d ELSE ora$d +
//    make_interval(CAST(<years to add> AS int)) END FROM (SELECT TO_DATE(x, '...YYYY...'))
//    ora$date(ora$d))
// A year written with four digits stays as written, as in Oracle.
void toDateYear(Tokens& t, int i, int close, int format) {
    const QString oracle = unquote(t[format]);
    const QString upper = oracle.toUpper();
    const qsizetype yy = twoDigitYear(upper, QLatin1Char('Y'));
    const qsizetype rr = twoDigitYear(upper, QLatin1Char('R'));
    if ((yy < 0) == (rr < 0)) return;  // neither, or both: left to the server
    QString fourDigits = oracle;
    fourDigits.replace(yy >= 0 ? yy : rr, 2, QLatin1String("YYYY"));
    const QString now = QStringLiteral("EXTRACT(YEAR FROM statement_timestamp())");
    const QString years = yy >= 0
                              ? QStringLiteral("100 * floor(%1 / 100)").arg(now)
                              : QStringLiteral(
                                    "100 * floor((%1 + 50) / 100) - CASE WHEN EXTRACT(YEAR FROM "
                                    "ora$d) >= 50 THEN 100 ELSE 0 END")
                                    .arg(now);
    QString call;
    for (int k = i; k < format; ++k) call += t[k].text;
    call += stringLiteral(fourDigits).text;
    for (int k = format + 1; k <= close; ++k) call += t[k].text;
    const Tokens replacement = tokenize(
        QStringLiteral("(SELECT CASE WHEN EXTRACT(YEAR FROM ora$d) >= 100 THEN ora$d ELSE ora$d + "
                       "make_interval(CAST(%1 AS int)) END FROM (SELECT %2) ora$date(ora$d))")
            .arg(years, call));
    t.erase(t.begin() + i, t.begin() + close + 1);
    t.insert(t.begin() + i, replacement.begin(), replacement.end());
}

}  // namespace

void postgresFormatModels(Tokens& t) {
    // Backwards, so a rewritten call leaves the indexes of those before it as they are.
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        int open = -1, close = -1;
        if (!callAt(t, i, {"TO_CHAR", "TO_DATE"}, &open, &close)) continue;
        const int format = literalFormat(t, open, close);
        if (format < 0) continue;
        if (t[i].isWord(QLatin1StringView("TO_CHAR")))
            toCharFormat(t, i, close, format);
        else
            toDateYear(t, i, close, format);
    }
}

void numericLiteralArguments(Tokens& t) {
    // ROUND('2.5') is 3 in Oracle, which converts the text; PostgreSQL cannot choose among its
    // ROUNDs for an untyped literal. CAST('abc' AS numeric) fails as Oracle does (ORA-01722).
    for (int i = static_cast<int>(t.size()) - 1; i >= 0; --i) {
        int open = -1, close = -1;
        if (!callAt(t, i,
                    {"ROUND", "MOD", "ABS", "SIGN", "CEIL", "FLOOR", "SQRT", "EXP", "LN", "LOG",
                     "POWER"},
                    &open, &close))
            continue;
        // The arguments that are a literal alone, last first. ROUND's second is the places or
        // a date's format.
        const bool firstOnly = t[i].isWord(QLatin1StringView("ROUND"));
        std::vector<int> literals;
        int depth = 0;
        for (int k = open + 1; k < close; ++k) {
            if (t[k].isSymbol(QLatin1StringView("("))) ++depth;
            if (t[k].isSymbol(QLatin1StringView(")"))) --depth;
            if (depth == 0 && firstOnly && t[k].isSymbol(QLatin1StringView(","))) break;
            if (depth != 0 || t[k].kind != TokenKind::String) continue;
            const int before = prevSig(t, k), after = nextSig(t, k);
            if ((before == open || sigIs(t, before, QLatin1StringView(","))) &&
                (after == close || sigIs(t, after, QLatin1StringView(","))))
                literals.insert(literals.begin(), k);
        }
        for (const int k : literals) {
            t.insert(t.begin() + k + 1, word(QStringLiteral(" AS numeric)")));
            t.insert(t.begin() + k, word(QStringLiteral("CAST(")));
        }
    }
}

}  // namespace db::dialect::rewrite
