// Compact little-endian encoding of display lists: varints, fixed-size numbers, UTF-8 text.
#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "report/error.h"

namespace report::codec {

constexpr qsizetype kMaxVarint = 10;  // bytes of the longest varint

// Writes v as a varint at `out` (room for kMaxVarint bytes); returns the bytes written.
inline qsizetype encodeVarint(uint64_t v, char* out) {
    qsizetype n = 0;
    while (v >= 0x80) {
        out[n++] = static_cast<char>(static_cast<uint8_t>(v) | 0x80);
        v >>= 7;
    }
    out[n++] = static_cast<char>(v);
    return n;
}

// Appends to `out`. The array grows ahead in large steps and is cut to the written size when
// the writer goes away: leave `out` alone while a writer on it lives.
class Writer {
public:
    explicit Writer(QByteArray& out)
        : out_(out), data_(out.data()), size_(out.size()), room_(out.size()) {}
    ~Writer() { out_.truncate(size_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void u8(uint8_t v) { *grow(1) = static_cast<char>(v); }
    void varint(uint64_t v) {
        char* p = grow(kMaxVarint);
        size_ -= kMaxVarint - encodeVarint(v, p);
    }
    template <class T>
    void raw(T v) {
        std::memcpy(grow(sizeof v), &v, sizeof v);
    }
    void chars(const char* data, qsizetype n) {
        if (n > 0) std::memcpy(grow(n), data, static_cast<size_t>(n));
    }
    // UTF-8 with its byte count in front; ASCII text is copied without a conversion.
    void text(const QString& s) {
        const char16_t* chars = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        const qsizetype start = size_;
        varint(static_cast<uint64_t>(n));
        char* p = grow(n);
        for (qsizetype k = 0; k < n; ++k) {
            if (chars[k] >= 0x80) {
                size_ = start;
                bytes(s.toUtf8());
                return;
            }
            p[k] = static_cast<char>(chars[k]);
        }
    }
    void bytes(const QByteArray& b) {
        varint(static_cast<uint64_t>(b.size()));
        chars(b.constData(), b.size());
    }

private:
    // Room for n more bytes at the end of what is written.
    char* grow(qsizetype n) {
        if (room_ < size_ + n) {
            room_ = std::max<qsizetype>(2 * room_, size_ + n + 4096);
            out_.resize(room_);
            data_ = out_.data();
        }
        char* p = data_ + size_;
        size_ += n;
        return p;
    }

    QByteArray& out_;
    char* data_;      // out_'s bytes, valid until out_ is resized
    qsizetype size_;  // bytes written so far
    qsizetype room_;  // out_'s size, at least size_
};

class Reader {
public:
    Reader(const char* data, qsizetype size) : p_(data), end_(data + size) {}
    uint8_t u8() {
        need(1);
        return static_cast<uint8_t>(*p_++);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Error(QStringLiteral("Corrupt report data"));
    }
    // A count of things that take at least `minBytesEach` bytes each in what is left.
    uint64_t count(uint64_t minBytesEach) {
        const uint64_t n = varint();
        if (n > static_cast<uint64_t>(end_ - p_) / minBytesEach)
            throw Error(QStringLiteral("Corrupt report data"));
        return n;
    }
    template <class T>
    T raw() {
        need(sizeof(T));
        T v;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return v;
    }
    QString text() {
        const uint64_t n = varint();
        need(n);
        QString s = QString::fromUtf8(p_, static_cast<qsizetype>(n));
        p_ += n;
        return s;
    }
    QByteArray bytes() {
        const uint64_t n = varint();
        need(n);
        QByteArray b(p_, static_cast<qsizetype>(n));
        p_ += n;
        return b;
    }

private:
    void need(uint64_t n) const {
        if (static_cast<uint64_t>(end_ - p_) < n)
            throw Error(QStringLiteral("Corrupt report data"));
    }
    const char* p_;
    const char* end_;
};

}  // namespace report::codec
