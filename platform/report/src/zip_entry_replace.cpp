/*
 * Rebuilds a zip archive in memory with one entry's contents passed through a callback. The end
 * record is found first and leads to the central directory, whose records are walked in order.
 * Each record locates its entry's data, which is written to the output behind a fresh local
 * header, while a patched copy of the record collects in a second buffer. That directory and the
 * end record go last, once their new offset and size are known. Input bytes are read through
 * bounds-checked accessors, and a failed check throws, so no partial archive is returned.
 */
#include "zip_entry_replace.h"

#include <zlib.h>

#include <QString>
#include <algorithm>

#include "report/error.h"

namespace report {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentralDirectory = 0x06054b50;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndSize = 22;
constexpr quint16 kDataDescriptorFlag = 0x0008;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

[[noreturn]] void corrupt(const char* what) {
    throw Error(QStringLiteral("Corrupt workbook archive: %1").arg(QLatin1String(what)));
}

// Little-endian fields at checked offsets.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}
    quint16 u16(qsizetype at) const { return static_cast<quint16>(u(at, 2)); }
    quint32 u32(qsizetype at) const { return static_cast<quint32>(u(at, 4)); }
    QByteArray slice(qsizetype at, qsizetype size) const {
        if (at < 0 || size < 0 || at > bytes_.size() - size) corrupt("a field runs past the end");
        return bytes_.mid(at, size);
    }

private:
    quint64 u(qsizetype at, int size) const {
        // Subtracting on the right keeps a large offset from overflowing the sum. In a 10-byte
        // archive a 4-byte read at 6 passes, and one at 7 throws because 7 > 6.
        if (at < 0 || at > bytes_.size() - size) corrupt("a field runs past the end");
        quint64 value = 0;
        // Runs from the highest byte down, so 50 4b 03 04 becomes 0x04034b50.
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | static_cast<uchar>(bytes_[at + i]);
        return value;
    }
    // Held by reference, so the archive must outlive the reader.
    const QByteArray& bytes_;
};

void put16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v & 0xff)).append(static_cast<char>(v >> 8));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, static_cast<quint16>(v & 0xffff));
    put16(out, static_cast<quint16>(v >> 16));
}
void set16(QByteArray& out, qsizetype at, quint16 v) {
    out[at] = static_cast<char>(v & 0xff);
    out[at + 1] = static_cast<char>(v >> 8);
}
void set32(QByteArray& out, qsizetype at, quint32 v) {
    set16(out, at, static_cast<quint16>(v & 0xffff));
    set16(out, at + 2, static_cast<quint16>(v >> 16));
}

quint32 toField(qsizetype value) {
    // 0xffffffff itself is refused because zip uses it to mark a ZIP64 value; the largest size or
    // offset accepted is 0xfffffffe.
    if (value < 0 || value >= 0xffffffff) corrupt("too large for a plain zip");
    return static_cast<quint32>(value);
}

QByteArray inflateRaw(const QByteArray& compressed, quint32 size) {
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header or checksum
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) corrupt("inflate failed");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    const int result = inflate(&stream, Z_FINISH);
    // Both tests are needed: a stream that ends early leaves uninitialized bytes in the buffer,
    // and one that is too long never reaches Z_STREAM_END.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    // Must come before the throw below, or zlib's internal state would leak.
    inflateEnd(&stream);
    if (!whole) corrupt("an entry does not inflate to its size");
    return out;
}

}  // namespace

QByteArray replaceZipEntry(const QByteArray& archive, const QByteArray& name,
                           const std::function<QByteArray(const QByteArray&)>& edit) {
    const Reader in(archive);
    // The end record: the last signature within the largest comment's reach.
    qsizetype end = archive.size() - kEndSize;
    // With 100000 bytes the search starts at 99978 and stops at 34443. Under 22 bytes the start is
    // negative, the loop is skipped and the check below throws.
    const qsizetype lowest = std::max<qsizetype>(0, end - 0xffff);
    while (end >= lowest && in.u32(end) != kEndOfCentralDirectory) --end;
    if (end < lowest) corrupt("no end of central directory");
    const quint16 entries = in.u16(end + 10);
    if (in.u16(end + 4) != 0 || in.u16(end + 6) != 0 || in.u16(end + 8) != entries ||
        entries == 0xffff)
        corrupt("a multi-disk or ZIP64 archive");
    qsizetype central = in.u32(end + 16);

    QByteArray out, directory;
    out.reserve(archive.size() + 1024);
    bool found = false;
    for (quint16 i = 0; i < entries; ++i) {
        if (in.u32(central) != kCentralHeader) corrupt("a central directory entry is missing");
        const quint16 nameLength = in.u16(central + 28);
        const qsizetype recordSize =
            kCentralHeaderSize + nameLength + in.u16(central + 30) + in.u16(central + 32);
        const qsizetype at = central;
        central += recordSize;
        QByteArray record = in.slice(at, recordSize);
        const QByteArray entryName = record.mid(kCentralHeaderSize, nameLength);
        quint16 method = in.u16(at + 10);
        quint32 crc = in.u32(at + 16);
        const quint32 compressedSize = in.u32(at + 20);
        const quint32 size = in.u32(at + 24);
        const quint32 offset = in.u32(at + 42);
        if (compressedSize == 0xffffffff || size == 0xffffffff || offset == 0xffffffff)
            corrupt("a ZIP64 entry");
        if (in.u32(offset) != kLocalHeader) corrupt("a local header is missing");
        // The name and extra lengths come from the local header because its extra field may differ
        // in length from the central one.
        const qsizetype dataAt =
            offset + kLocalHeaderSize + in.u16(offset + 26) + in.u16(offset + 28);
        // Uses the central directory's size, as a local header may hold zero when a data
        // descriptor follows the data.
        QByteArray data = in.slice(dataAt, compressedSize);
        quint32 storedSize = size;
        if (entryName == name) {
            if (method != kDeflated && method != kStored) corrupt("an unknown compression");
            // There is no early exit after a match, so entries sharing the name are each edited.
            data = edit(method == kStored ? data : inflateRaw(data, size));
            method = kStored;
            storedSize = toField(data.size());
            crc = static_cast<quint32>(
                crc32(0, reinterpret_cast<const Bytef*>(data.constData()), storedSize));
            found = true;
        }
        const auto flags = static_cast<quint16>(in.u16(at + 8) & ~kDataDescriptorFlag);
        // Local header with the sizes in place, so no data descriptor follows.
        const quint32 localOffset = toField(out.size());
        put32(out, kLocalHeader);
        put16(out, in.u16(at + 6));  // version needed
        put16(out, flags);
        put16(out, method);
        put32(out, in.u32(at + 12));  // time and date
        put32(out, crc);
        put32(out, toField(data.size()));
        put32(out, storedSize);
        put16(out, nameLength);
        // The local extra field is dropped; the central record keeps its own.
        put16(out, 0);
        out.append(entryName).append(data);

        set16(record, 8, flags);
        set16(record, 10, method);
        set32(record, 16, crc);
        set32(record, 20, toField(data.size()));
        set32(record, 24, storedSize);
        set32(record, 42, localOffset);
        directory.append(record);
    }
    if (!found) corrupt("the entry to replace is missing");
    const quint32 directoryOffset = toField(out.size());
    out.append(directory);
    // Includes the archive comment. The entry counts stay valid because no entry is added or
    // removed.
    QByteArray tail = in.slice(end, archive.size() - end);
    set32(tail, 12, toField(directory.size()));
    set32(tail, 16, directoryOffset);
    return out.append(tail);
}

}  // namespace report
