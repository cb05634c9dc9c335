#include "text_functions.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "function_values.h"

namespace db::sqlite {

namespace {

QString textArgument(sqlite3_value* v) {
    return QString::fromUtf8(valueText(v));
}

void resultString(sqlite3_context* ctx, const QString& s) {
    resultText(ctx, s.toUtf8());
}

// A length or position argument, truncated as Oracle does.
qint64 wholeArgument(sqlite3_value* v) {
    const double d = std::trunc(valueNumber(v).value());
    return static_cast<qint64>(std::clamp(d, -1e12, 1e12));
}

// REPLACE(s, search [, replacement]): a NULL search leaves s; a NULL replacement removes.
void replaceFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QByteArray s = valueText(argv[0]);
    const QByteArray search = valueText(argv[1]);
    if (s.isEmpty() || search.isEmpty()) return resultText(ctx, s);
    const QByteArray replacement = argc > 2 ? valueText(argv[2]) : QByteArray();
    QByteArray out = s;
    resultText(ctx, out.replace(search, replacement));
}

enum class Side { Leading = 1, Trailing = 2, Both = 3 };

// LTRIM, RTRIM and TRIM: removes the characters of `set` (a blank by default).
template <Side S>
void trimFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString s = textArgument(argv[0]);
    const QString set = argc > 1 ? textArgument(argv[1]) : QStringLiteral(" ");
    qsizetype from = 0, to = s.size();
    if (static_cast<int>(S) & static_cast<int>(Side::Leading))
        while (from < to && set.contains(s[from])) ++from;
    if (static_cast<int>(S) & static_cast<int>(Side::Trailing))
        while (to > from && set.contains(s[to - 1])) --to;
    resultString(ctx, s.mid(from, to - from));
}

// The longest start of `s` that fits in VARCHAR2's kMaxConcatenationBytes.
QByteArray cappedText(const QString& s) {
    QByteArray text = s.toUtf8();
    if (text.size() <= kMaxConcatenationBytes) return text;
    qsizetype end = kMaxConcatenationBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.truncate(end);
    return text;
}

// LPAD and RPAD: s cut or filled to `length` characters with `pad` (a blank by default). As
// VARCHAR2 in SQL, the result stops at 4000 bytes: RPAD('a', 5000, 'b') is 4000 long.
template <bool Left>
void padFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString s = textArgument(argv[0]);
    const qint64 length = std::min<qint64>(wholeArgument(argv[1]), kMaxConcatenationBytes);
    if (length < 1) return sqlite3_result_null(ctx);
    if (length <= s.size()) return resultText(ctx, cappedText(s.left(length)));
    const QString pad = argc > 2 ? textArgument(argv[2]) : QStringLiteral(" ");
    QString fill;
    while (fill.size() < length - s.size()) fill += pad;
    fill.truncate(length - s.size());
    resultText(ctx, cappedText(Left ? fill + s : s + fill));
}

// TRANSLATE(s, from, to): each character of `from` becomes the one at its place in `to`, or
// goes when `to` is shorter.
void translateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = textArgument(argv[0]), from = textArgument(argv[1]),
                  to = textArgument(argv[2]);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const qsizetype k = from.indexOf(c);
        if (k < 0)
            out += c;
        else if (k < to.size())
            out += to[k];
    }
    resultString(ctx, out);
}

// INITCAP: the first letter of each word in capitals, the others small; words are runs of
// letters and digits.
void initcapFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    QString s = textArgument(argv[0]);
    bool inWord = false;
    for (QChar& c : s) {
        c = inWord ? c.toLower() : c.toUpper();
        inWord = c.isLetterOrNumber();
    }
    resultString(ctx, s);
}

// ASCII: the code of the first character in the database's character set (UTF-8 bytes).
void asciiFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString s = textArgument(argv[0]);
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    const QByteArray first = QString(s.left(s[0].isHighSurrogate() ? 2 : 1)).toUtf8();
    qint64 code = 0;
    for (char c : first) code = code * 256 + static_cast<unsigned char>(c);
    sqlite3_result_int64(ctx, code);
}

// CHR: the character of a code in the database's character set (UTF-8 bytes).
void chrFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    qint64 code = wholeArgument(argv[0]);
    if (code < 0 || code > 0xFFFFFFFF) throw Failure{"ORA-01428: argument is out of range"};
    QByteArray bytes;
    do {
        bytes.prepend(static_cast<char>(code & 0xFF));
        code >>= 8;
    } while (code > 0);
    sqlite3_result_text(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// CONCAT(a, b): as a || b.
void concatFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultText(ctx, valueText(argv[0]) + valueText(argv[1]));
}

// INSTR(s, search [, position [, occurrence]]): a negative position searches backwards
// from that many characters before the end.
void instrFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString s = textArgument(argv[0]), search = textArgument(argv[1]);
    const qint64 position = argc > 2 ? wholeArgument(argv[2]) : 1;
    const qint64 occurrence = argc > 3 ? wholeArgument(argv[3]) : 1;
    if (occurrence < 1) throw Failure{"ORA-01428: argument is out of range"};
    if (position == 0 || search.isEmpty()) return sqlite3_result_int(ctx, 0);
    qsizetype at = -1;
    if (position > 0) {
        at = position - 2;
        for (qint64 k = 0; k < occurrence; ++k) {
            at = s.indexOf(search, at + 1);
            if (at < 0) break;
        }
    } else {
        at = s.size() + position + 1;
        for (qint64 k = 0; k < occurrence; ++k) {
            at = at - 1 < 0 ? -1 : s.lastIndexOf(search, at - 1);
            if (at < 0) break;
        }
    }
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

}  // namespace

void registerTextFunctions(sqlite3* db) {
    const FunctionEntry entries[] = {
        {"replace", 2, guarded<replaceFunction>},
        {"replace", 3, guarded<replaceFunction>},
        {"ltrim", 1, strict<trimFunction<Side::Leading>>},
        {"ltrim", 2, strict<trimFunction<Side::Leading>>},
        {"rtrim", 1, strict<trimFunction<Side::Trailing>>},
        {"rtrim", 2, strict<trimFunction<Side::Trailing>>},
        {"trim", 1, strict<trimFunction<Side::Both>>},
        {"trim", 2, strict<trimFunction<Side::Both>>},
        {"lpad", 2, strict<padFunction<true>>},
        {"lpad", 3, strict<padFunction<true>>},
        {"rpad", 2, strict<padFunction<false>>},
        {"rpad", 3, strict<padFunction<false>>},
        {"translate", 3, strict<translateFunction>},
        {"initcap", 1, strict<initcapFunction>},
        {"ascii", 1, guarded<asciiFunction>},
        {"chr", 1, strict<chrFunction>},
        {"concat", 2, guarded<concatFunction>},
        {"instr", 2, strict<instrFunction>},
        {"instr", 3, strict<instrFunction>},
        {"instr", 4, strict<instrFunction>},
    };
    registerFunctions(db, entries);
}

}  // namespace db::sqlite
