// Compact little-endian encoding of display lists: varints, fixed-size numbers, UTF-8 text.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

#include "report/layout.h"

namespace report::codec {

class Writer {
public:
    explicit Writer(QByteArray& out) : out_(out) {}
    void u8(uint8_t v) { out_.append(static_cast<char>(v)); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v) | 0x80);
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    template <class T>
    void raw(T v) {
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        varint(static_cast<uint64_t>(utf8.size()));
        out_.append(utf8);
    }
    void bytes(const QByteArray& b) {
        varint(static_cast<uint64_t>(b.size()));
        out_.append(b);
    }

private:
    QByteArray& out_;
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
    bool atEnd() const { return p_ >= end_; }

private:
    void need(uint64_t n) const {
        if (static_cast<uint64_t>(end_ - p_) < n)
            throw Error(QStringLiteral("Corrupt report data"));
    }
    const char* p_;
    const char* end_;
};

}  // namespace report::codec
