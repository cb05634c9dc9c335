// Number and date patterns, compiled once and applied to many values.
#include "text/format.h"

#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace text {
namespace {

// One section in parsed form: parseSection fills it, roundedDigits reads maxDecimals and scale,
// and applySection reads the rest. "#,0.0#" gives minIntegerDigits 1, minDecimals 1, maxDecimals
// 2, thousands on and scale 100.
struct NumberSection {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    // False for a section of literal text alone; such a section prints its prefix and no digits.
    bool hasPlaceholder = false;
    double scale = 1;  // 10^maxDecimals
};

// Cuts at each ';' outside quotes. The quote marks stay in the pieces because parseSection needs
// them to tell literal text from placeholders. The last piece is added after the loop, so even an
// empty pattern yields one section and sections[0] exists.
QStringList splitSections(const QString& pattern) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Collects literal text as it goes and decides at the placeholders where it belongs: what stands
// before the first one is the prefix, what is left after the last one is the suffix. `0.00 "kg"`
// therefore ends with the suffix " kg".
NumberSection parseSection(const QString& text) {
    NumberSection s;
    bool afterDecimal = false;
    QString literal;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = text.indexOf(c, i + 1);
            literal += text.mid(i + 1, (end < 0 ? text.size() : end) - i - 1);
            // An unclosed quote takes the rest of the section as literal; setting i to the size
            // ends the loop.
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!s.hasPlaceholder) s.prefix = literal;
            literal.clear();
            s.hasPlaceholder = true;
            if (afterDecimal) {
                ++s.maxDecimals;
                // A '0' also makes the '#' decimals before it required, since it sets the minimum
                // to the count so far: "0.0#" needs one decimal, "0.#0" needs two.
                if (c == u'0') s.minDecimals = s.maxDecimals;
            } else if (c == u'0') {
                ++s.minIntegerDigits;
            }
        } else if (c == u'.' && !afterDecimal) {
            afterDecimal = true;
            // A pattern such as ".00" starts its number at the point, so the point has to close
            // the prefix just as a digit placeholder does.
            if (!s.hasPlaceholder) {
                s.prefix = literal;
                literal.clear();
                s.hasPlaceholder = true;
            }
        } else if (c == u',') {
            s.thousands = true;
        } else {
            literal += c;
        }
    }
    if (s.hasPlaceholder)
        s.suffix = literal;
    else
        s.prefix = literal;
    // For several hundred decimals this becomes infinite; the comparisons with kExactIntegers then
    // fail and roundedDigits takes its QString::number path.
    s.scale = std::pow(10.0, s.maxDecimals);
    return s;
}

struct NumberPattern {
    NumberSection positive;
    std::optional<NumberSection> negative;
    std::optional<NumberSection> zero;
};

// An empty section counts as absent, so the positive one serves in its place. In "0.00;;-" the
// negative section is missing and -5 prints as a minus before the positive form, while zero prints
// "-".
NumberPattern compileNumberPattern(const QString& pattern) {
    const QStringList sections = splitSections(pattern);
    NumberPattern p;
    p.positive = parseSection(sections[0]);
    if (sections.size() >= 2 && !sections[1].isEmpty()) p.negative = parseSection(sections[1]);
    if (sections.size() >= 3 && !sections[2].isEmpty()) p.zero = parseSection(sections[2]);
    return p;
}

// Below this bound the scaled value has at most 16 digits, so the rounded integer fits easily in
// 64 bits.
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

// magnitude × 10^decimals rounded half away from zero, for a scaled value below 2^53. The
// rounding works on the value's first 15 significant digits, all that a double holds for sure:
// 4391.70 / 20 is held as 219.58499999999998, which is 219.585 to 15 digits and prints 219,59,
// as a server with decimal numbers gives it.
qulonglong roundedScaled(double magnitude, int decimals) {
    // The magnitude must be finite and not negative: the digits are picked by position, with no
    // room for a sign, "inf" or "nan". The callers pass fabs results after number() and
    // formatNumber() have turned non-finite values away.
    constexpr int kDigits = 15;
    char text[32];  // d.ddddddddddddddde+ddd
    const char* end = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, kDigits - 1)
                          .ptr;
    const char* e = std::find<const char*>(text, end, 'e');
    int exponent = 0;
    // from_chars accepts a '-' but not a '+', so a plus sign has to be stepped over first.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    char digits[kDigits];
    digits[0] = text[0];
    std::copy<const char*>(text + 2, e, digits + 1);
    // digits[k] weighs 10^(exponent - k); the scaled integer keeps those down to 10^-decimals.
    const int keep = exponent + decimals + 1;
    // The first digit lies more than one place below the last kept decimal, so nothing can round
    // up, and digits[keep] would be read before the array. With keep equal to 0 the first digit
    // still decides: 0.05 to one decimal gives 1, that is 0.1.
    if (keep < 0) return 0;
    qulonglong r = 0;
    for (int k = 0; k < keep; ++k) r = r * 10 + (k < kDigits ? qulonglong(digits[k] - '0') : 0);
    // The carry runs through the integer by itself: 0.996 to two decimals has exponent -1 and keep
    // 2, so r is 99, the next digit 6 raises it to 100, and the text becomes "1.00".
    if (keep < kDigits && digits[keep] >= '5') ++r;
    return r;
}

// Decimal digits of |value| rounded half away from zero to the section's decimals, with a '.'
// before the decimals. A pattern may ask for any number of decimals: only the digits of the
// rounded integer sit in a fixed buffer, the zeros in front of them go straight to `out`.
void roundedDigits(double magnitude, const NumberSection& s, QVarLengthArray<char16_t, 64>& out) {
    const int decimals = s.maxDecimals;
    const double scaled = magnitude * s.scale;
    if (scaled < kExactIntegers) {
        auto r = roundedScaled(magnitude, decimals);
        char16_t reversed[20];  // the digits of a 64-bit integer
        int n = 0;
        do {
            reversed[n++] = static_cast<char16_t>(u'0' + r % 10);
            r /= 10;
        } while (r);
        // Pads small values up to the integer digit: 0.05 with two decimals gives r = 5 and n = 1,
        // so width is 3 and the loop writes '0', '.', '0', '5'.
        const int width = std::max(n, decimals + 1);  // at least one integer digit
        for (int i = width; i-- > 0;) {
            out.append(i < n ? reversed[i] : u'0');
            if (i == decimals && decimals > 0) out.append(u'.');
        }
        return;
    }
    // Too large for the integer path, so Qt writes the digits. This form uses '.' whatever the
    // locale, which is what applySection searches for.
    const QString digits = QString::number(magnitude, 'f', decimals);
    out.append(reinterpret_cast<const char16_t*>(digits.constData()), digits.size());
}

// Takes the plain digits from roundedDigits, trims or pads them to what the section requires, then
// adds separators and literals. It never writes a sign; that comes from applyNumberPattern or from
// the section's own literal text.
QString applySection(double magnitude, const NumberSection& s, const Conventions& with) {
    if (!s.hasPlaceholder) return s.prefix;
    QVarLengthArray<char16_t, 64> digits;
    roundedDigits(magnitude, s, digits);
    const char16_t* begin = digits.constData();
    const char16_t* end = begin + digits.size();
    const char16_t* point = std::find(begin, end, u'.');
    QStringView intPart(begin, point);
    // Rounding went to maxDecimals; zeros beyond minDecimals are now dropped. With "0.0#", 1.5
    // arrives as "1.50" and leaves as "1.5". If no decimals remain, the separator is left out too.
    QStringView decPart = point == end ? QStringView() : QStringView(point + 1, end);
    while (decPart.size() > s.minDecimals && decPart.endsWith(u'0')) decPart.chop(1);
    // Without a required integer digit a lone zero disappears: "#.00" prints 0.5 with nothing
    // before the separator.
    if (intPart == u"0" && s.minIntegerDigits == 0) intPart = QStringView();
    const qsizetype padding = std::max<qsizetype>(0, s.minIntegerDigits - intPart.size());
    const qsizetype intDigits = intPart.size() + padding;
    // Padding zeros count as digits for grouping, so "0,000" prints 12 as 0, separator, 012. For
    // seven digits, separators fall before positions 1 and 4.
    const bool grouped = s.thousands && intDigits > 3;

    QVarLengthArray<char16_t, 64> out;
    const auto add = [&out](QStringView text) {
        out.append(reinterpret_cast<const char16_t*>(text.data()), text.size());
    };
    add(s.prefix);
    for (qsizetype i = 0; i < intDigits; ++i) {
        if (grouped && i > 0 && (intDigits - i) % 3 == 0) add(with.thousandSeparator);
        out.append(i < padding ? u'0' : intPart[i - padding].unicode());
    }
    if (!decPart.isEmpty()) {
        add(with.decimalSeparator);
        add(decPart);
    }
    add(s.suffix);
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

// The general form: up to 15 significant digits, the decimal separator of the conventions, no
// thousands separators; exponent form only where the digits would not fit.
QString generalNumber(double value, const Conventions& with) {
    QString text = QString::number(value, 'g', 15);
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0) text.replace(point, 1, with.decimalSeparator);
    return text;
}

// Decimal text of an integer variant, as QString::number(value.toLongLong()) gives it.
QString integerText(const QVariant& value) {
    qlonglong v;
    if (value.typeId() == QMetaType::LongLong)
        v = *static_cast<const qlonglong*>(value.constData());
    else if (value.typeId() == QMetaType::Int)
        v = *static_cast<const int*>(value.constData());
    else if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt)
        return QString::number(value.toULongLong());
    else
        return QString::number(value.toLongLong());
    char16_t reversed[24];
    int n = 0;
    // Negating in unsigned arithmetic covers the smallest 64-bit value, whose positive counterpart
    // does not fit in qlonglong.
    qulonglong magnitude = v < 0 ? 0 - static_cast<qulonglong>(v) : static_cast<qulonglong>(v);
    do {
        reversed[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (v < 0) reversed[n++] = u'-';
    std::reverse(reversed, reversed + n);
    return QString(reinterpret_cast<const QChar*>(reversed), n);
}

// A date pattern split into its fields, with "m"/"mm" after an hour already told apart as
// minutes.
struct DateToken {
    enum Kind { Text, AmPm, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, Msec };
    Kind kind = Text;
    // Decides the form when printing: one letter unpadded, two padded, three a short name, four or
    // more a long one. Years and milliseconds have their own rules in applyDatePattern.
    int count = 0;  // letters of the field
    QString text;
};
using DatePattern = std::vector<DateToken>;

// Reads runs of one letter, without regard to case, as fields, and the rest as literal text.
// "dd/mm/yyyy hh:mm" yields Month for the first "mm" and Minute for the second, because an hour
// field came just before that one.
DatePattern compileDatePattern(const QString& pattern) {
    DatePattern tokens;
    bool lastWasHour = false;
    auto count = [&](qsizetype i, QChar c) {
        qsizetype n = 0;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c) ++n;
        return n;
    };
    auto literal = [&](QStringView text) {
        // Neighbouring literals join into one Text token.
        if (tokens.empty() || tokens.back().kind != DateToken::Text) tokens.push_back({});
        tokens.back().text += text;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            literal(QStringView(pattern).mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1));
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        // Tested before the letters, otherwise the "m" in "am/pm" would be taken for a month or
        // minute field.
        if (QStringView(pattern).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            tokens.push_back({DateToken::AmPm, 5, {}});
            i += 5;
            continue;
        }
        const int n = static_cast<int>(count(i, lc));
        DateToken::Kind kind;
        if (lc == u'd')
            kind = n <= 2 ? DateToken::Day : DateToken::DayName;
        else if (lc == u'm')
            kind = lastWasHour && n <= 2 ? DateToken::Minute
                   : n <= 2              ? DateToken::Month
                                         : DateToken::MonthName;
        else if (lc == u'y')
            kind = DateToken::Year;
        else if (lc == u'h')
            kind = DateToken::Hour;
        else if (lc == u'n')
            kind = DateToken::Minute;
        else if (lc == u's')
            kind = DateToken::Second;
        else if (lc == u'z')
            kind = DateToken::Msec;
        else {
            literal(QStringView(&c, 1));
            i += 1;
            continue;
        }
        tokens.push_back({kind, n, {}});
        // Reached by the letter fields alone: literals and am/pm continue earlier and leave the
        // flag as it is. That is how the ':' in "hh:mm" does not hide the hour from the minutes.
        lastWasHour = lc == u'h';
        i += n;
    }
    return tokens;
}

// Writes values of up to three digits directly and leaves the others, such as four-digit years, to
// QString::arg. The year 224 at width 4 gets one leading zero and becomes "0224".
void appendPadded(QString& out, int value, int width) {
    if (value >= 0 && value < 1000) {
        const int digits = value < 10 ? 1 : value < 100 ? 2 : 3;
        for (int i = digits; i < width; ++i) out += u'0';
        if (digits >= 3) out += QChar(u'0' + value / 100);
        if (digits >= 2) out += QChar(u'0' + value / 10 % 10);
        out += QChar(u'0' + value % 10);
        return;
    }
    out += QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

// One or two digits as the field's letters ask ("d": as is, "dd": at least two).
void appendNumber(QString& out, int value, int count) {
    appendPadded(out, value, count == 1 ? 1 : 2);
}

// Expects a valid date, which its callers check first. Names follow the given locale, whereas am
// and pm are fixed text.
QString applyDatePattern(const DatePattern& tokens, const QDate& d, const QTime& t,
                         const QLocale& locale) {
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    QString out;
    out.reserve(24);
    for (const DateToken& token : tokens) {
        switch (token.kind) {
            case DateToken::Text:
                out += token.text;
                break;
            case DateToken::AmPm:
                out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                break;
            case DateToken::Day:
                appendNumber(out, day, token.count);
                break;
            case DateToken::DayName:
                out += locale.dayName(
                    d.dayOfWeek(), token.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                break;
            case DateToken::Month:
                appendNumber(out, month, token.count);
                break;
            case DateToken::MonthName:
                out += locale.monthName(
                    month, token.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                break;
            case DateToken::Year:
                if (token.count <= 2)
                    appendPadded(out, year % 100, 2);
                else if (year >= 0)
                    appendPadded(out, year, 4);  // "0224": the short date reads it back
                else
                    out += QString::number(year);
                break;
            case DateToken::Hour:
                appendNumber(out, t.hour(), token.count);
                break;
            case DateToken::Minute:
                appendNumber(out, t.minute(), token.count);
                break;
            case DateToken::Second:
                appendNumber(out, t.second(), token.count);
                break;
            case DateToken::Msec:
                // Seven milliseconds print as "007" for "zzz" and as "7" for one or two letters.
                appendPadded(out, t.msec(), token.count >= 3 ? 3 : 1);
                break;
        }
    }
    return out;
}

// A few recently used parsed patterns. An entry is found by the pattern's shared text first (the
// usual case: the same component formats again; the entry's copy keeps that text alive and
// unchanged) and by content second.
template <class Value>
class PatternCache {
public:
    // The returned reference points into the vector, and a later call that adds an entry may move
    // or erase it. Use it at once, as number() and dateTime() do, and do not keep it.
    template <class Make>
    const Value& get(const QString& key, Make make) {
        for (Entry& e : entries_)
            if (e.key.constData() == key.constData() && e.key.size() == key.size()) return e.value;
        for (Entry& e : entries_) {
            if (e.key == key) {
                // Taking over the caller's copy of the text lets its next lookup succeed in the
                // quicker pointer pass.
                e.key = key;
                return e.value;
            }
        }
        // Drops the entry added longest ago; a hit does not move an entry back.
        if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
        entries_.push_back({key, make(key)});
        return entries_.back().value;
    }

private:
    static constexpr size_t kCapacity = 32;
    struct Entry {
        QString key;
        Value value;
    };
    std::vector<Entry> entries_;
};

// The number's text by a compiled pattern: the zero section when the value rounds to zero, the
// negative one (or a leading minus) below zero.
QString applyNumberPattern(double value, const NumberPattern& p, const Conventions& with) {
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * p.positive.scale;
    const bool zero = magnitude == 0.0 || (scaled < kExactIntegers &&
                                           roundedScaled(magnitude, p.positive.maxDecimals) == 0);
    if (zero && p.zero) return applySection(0.0, *p.zero, with);
    if (value < 0 && !zero) {
        // The magnitude goes in without its sign, so a negative section has to show it itself, as
        // the '-' in "-#,0.00" does.
        if (p.negative) return applySection(magnitude, *p.negative, with);
        return u'-' + applySection(magnitude, p.positive, with);
    }
    return applySection(magnitude, p.positive, with);
}

}  // namespace

// Two caches, because the same pattern text compiles to different things for numbers and for
// dates.
struct Formatter::Caches {
    PatternCache<NumberPattern> numbers;
    PatternCache<DatePattern> dates;
};

// The conventions are a snapshot: a later setShortDateFormat does not reach a formatter that
// already exists.
Formatter::Formatter(Conventions with)
    : with_(std::move(with)), caches_(std::make_unique<Caches>()) {}

// Defined here because unique_ptr needs the complete Caches type to delete it, and the header only
// declares it.
Formatter::~Formatter() = default;

QString Formatter::number(double value, const QString& pattern) {
    if (!std::isfinite(value)) return QString();
    if (pattern.isEmpty()) return generalNumber(value, with_);
    return applyNumberPattern(value, caches_->numbers.get(pattern, compileNumberPattern), with_);
}

QString Formatter::dateTime(const QDateTime& value, const QString& pattern) {
    if (!value.isValid()) return QString();
    return applyDatePattern(caches_->dates.get(pattern, compileDatePattern), value.date(),
                            value.time(), with_.locale);
}

QString Formatter::value(const QVariant& value, const QString& pattern, bool blankWhenZero) {
    // Must come before numberIn, which looks at the type and not at nullness, so a null integer
    // would be read as a number.
    if (!value.isValid() || value.isNull()) return QString();
    if (const std::optional<double> held = numberIn(value)) {
        const double number = *held;
        // Compares the stored value, not the printed one: 0.004 under "0.00" is not blanked.
        if (blankWhenZero && number == 0.0) return QString();
        if (pattern.isEmpty() && value.typeId() != QMetaType::Double &&
            value.typeId() != QMetaType::Float)
            return integerText(value);
        return this->number(number, pattern);
    }
    switch (value.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime dt = value.toDateTime();
            if (!pattern.isEmpty()) return dateTime(dt, pattern);
            QString text = dateTime(dt, with_.shortDateFormat);
            // A QDate converts to midnight and so prints the date alone.
            if (dt.time() != QTime(0, 0)) text += u' ' + dateTime(dt, with_.longTimeFormat);
            return text;
        }
        case QMetaType::QTime:
            // dateTime() needs a valid date beside the time; this one shows only if the pattern
            // asks for date fields.
            return dateTime(QDateTime(QDate(1899, 12, 30), value.toTime()),
                            pattern.isEmpty() ? with_.longTimeFormat : pattern);
        case QMetaType::QByteArray:
            return QString();
        // numberIn does not count a Bool as a number, so false arrives here and prints "False"
        // even when zeros are to be blank.
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

QString formatNumber(double value, const QString& pattern, const Conventions& with) {
    if (!std::isfinite(value)) return QString();
    if (pattern.isEmpty()) return generalNumber(value, with);
    return applyNumberPattern(value, compileNumberPattern(pattern), with);
}

QString formatDateTime(const QDateTime& value, const QString& pattern, const Conventions& with) {
    if (!value.isValid()) return QString();
    return applyDatePattern(compileDatePattern(pattern), value.date(), value.time(), with.locale);
}

QString formatValue(const QVariant& value, const QString& pattern, bool blankWhenZero,
                    const Conventions& with) {
    // The formatter lives for this one call, so a pattern is parsed anew each time. Loops over
    // many values should keep a Formatter.
    return Formatter(with).value(value, pattern, blankWhenZero);
}

QString dateToStr(const QDate& date) {
    if (!date.isValid()) return QString();
    const QLocale locale;
    // Reads the short date setting on each call, the same one strToDate parses with, so text
    // written here can be read back while the setting stays unchanged.
    return applyDatePattern(compileDatePattern(shortDateFormat(locale)), date, QTime(0, 0), locale);
}

std::optional<double> numberIn(const QVariant& value) {
    // The stored bytes are read directly, so each cast below must name exactly the type its case
    // stands for.
    const void* data = value.constData();
    switch (value.typeId()) {
        case QMetaType::Int:
            return *static_cast<const int*>(data);
        case QMetaType::UInt:
            return *static_cast<const uint*>(data);
        case QMetaType::LongLong:
            return static_cast<double>(*static_cast<const qlonglong*>(data));
        case QMetaType::ULongLong:
            return static_cast<double>(*static_cast<const qulonglong*>(data));
        case QMetaType::Double:
            return *static_cast<const double*>(data);
        case QMetaType::Float:
            return *static_cast<const float*>(data);
        case QMetaType::Short:
            return *static_cast<const short*>(data);
        case QMetaType::Long:
            return static_cast<double>(*static_cast<const long*>(data));
        default:
            return std::nullopt;
    }
}

}  // namespace text
