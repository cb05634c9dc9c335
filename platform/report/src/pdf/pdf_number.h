// Numbers and strings as PDF writes them: fixed point, at most three decimals, no exponent,
// trailing zeros dropped. Appends to a byte buffer without allocating per number.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace report::pdf {

// Appends a non-negative integer in decimal.
inline void appendInt(std::string& out, std::uint64_t value) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) out.push_back(digits[--n]);
}

// Appends `value` rounded to `decimals` (0..3) places, e.g. 12.5, -0.25, 3.
inline void appendNumber(std::string& out, double value, int decimals = 2) {
    static constexpr std::uint64_t kScale[] = {1, 10, 100, 1000};
    if (!std::isfinite(value)) value = 0;
    const std::uint64_t scale = kScale[decimals];
    const double scaled = std::round(std::fabs(value) * static_cast<double>(scale));
    auto units = static_cast<std::uint64_t>(std::min(scaled, 9.0e15));
    if (units == 0) {
        out.push_back('0');
        return;
    }
    if (value < 0) out.push_back('-');
    appendInt(out, units / scale);
    std::uint64_t fraction = units % scale;
    if (!fraction) return;
    out.push_back('.');
    for (std::uint64_t div = scale / 10; fraction && div; div /= 10) {
        out.push_back(static_cast<char>('0' + fraction / div));
        fraction %= div;
    }
}

// Appends a count of hundredths as a decimal number: -1234 gives -12.34.
inline void appendCentis(std::string& out, std::int64_t centis) {
    if (centis < 0) {
        out.push_back('-');
        centis = -centis;
    }
    appendInt(out, static_cast<std::uint64_t>(centis / 100));
    const int fraction = static_cast<int>(centis % 100);
    if (!fraction) return;
    out.push_back('.');
    out.push_back(static_cast<char>('0' + fraction / 10));
    if (fraction % 10) out.push_back(static_cast<char>('0' + fraction % 10));
}

// Appends the four hex digits of a 16-bit code.
inline void appendHex4(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back(kHex[(code >> 12) & 15]);
    out.push_back(kHex[(code >> 8) & 15]);
    out.push_back(kHex[(code >> 4) & 15]);
    out.push_back(kHex[code & 15]);
}

// Appends one byte of a literal string "(...)": binary as it is, but the delimiters, the
// backslash and a carriage return (which a reader would turn into a line feed) escaped.
inline void appendStringByte(std::string& out, unsigned byte) {
    switch (byte) {
        case '(':
        case ')':
        case '\\':
            out.push_back('\\');
            out.push_back(static_cast<char>(byte));
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out.push_back(static_cast<char>(byte));
    }
}

}  // namespace report::pdf
