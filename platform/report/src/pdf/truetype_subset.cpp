/*
 * Builds a smaller TrueType font from the requested glyphs and what they need. subsetTables()
 * reads the source tables, glyphsToKeep() follows composite glyphs to their components,
 * buildOutlines() and buildHorizontalMetrics() write the reduced tables, and assemble() joins them
 * into a font file. Glyph ids do not change: dropped glyphs below the last kept one become empty
 * entries, so references inside composite glyphs stay valid. Damage found on the way is thrown as
 * an Error, to which subsetNamed() adds the font's name.
 */
#include "pdf/truetype_subset.h"

#include <algorithm>
#include <array>
#include <utility>

#include "report/layout.h"

namespace report::pdf {
namespace {

// Composite glyph component flags.
constexpr quint16 kArg1And2AreWords = 0x0001;
constexpr quint16 kWeHaveAScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kWeHaveAnXAndYScale = 0x0040;
constexpr quint16 kWeHaveATwoByTwo = 0x0080;

constexpr int kGlyphHeaderSize = 10;
// Short 'loca' entries hold half the offset in 16 bits, so the largest is 0xFFFF * 2.
constexpr qint64 kMaxShortLocaOffset = 0x1FFFE;
constexpr quint32 kChecksumMagic = 0xB1B0AFBA;

// Offsets of the fields we read or rewrite.
constexpr int kHeadMinSize = 54;
constexpr int kHeadChecksumAdjustment = 8;
constexpr int kHeadIndexToLocFormat = 50;
constexpr int kMaxpMinSize = 6;
constexpr int kMaxpNumGlyphs = 4;
constexpr int kHheaMinSize = 36;
constexpr int kHheaNumberOfHMetrics = 34;
constexpr int kPostHeaderSize = 32;

// Tables copied unchanged when present; everything else not rebuilt below is dropped.
constexpr std::array<const char*, 5> kVerbatimTables = {"cvt ", "fpgm", "prep", "OS/2", "name"};

// Thrown for a damaged table; the public entry points add which font it was.
[[noreturn]] void fail(const QString& what) {
    throw Error(what);
}

// Bounds-checked big-endian reads over one table.
class TableReader {
public:
    TableReader(QByteArray bytes, const char* tag) : bytes_(std::move(bytes)), tag_(tag) {}

    qint64 size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }

    quint16 u16(qint64 offset) const {
        require(offset, 2);
        return quint16(byte(offset) << 8 | byte(offset + 1));
    }
    qint16 i16(qint64 offset) const { return qint16(u16(offset)); }
    quint32 u32(qint64 offset) const {
        require(offset, 4);
        return quint32(byte(offset)) << 24 | quint32(byte(offset + 1)) << 16 |
               quint32(byte(offset + 2)) << 8 | quint32(byte(offset + 3));
    }

    // Subtracting on the right avoids an overflowing offset + length. With 10 bytes and a length
    // of 4, offset 6 still passes and 7 fails; a length beyond the size makes the right side
    // negative, so no offset passes.
    void require(qint64 offset, qint64 length) const {
        if (offset < 0 || length < 0 || offset > size() - length)
            fail(QStringLiteral("the '%1' table is truncated").arg(QLatin1String(tag_)));
    }

private:
    quint32 byte(qint64 offset) const { return quint8(bytes_[offset]); }

    QByteArray bytes_;
    const char* tag_;
};

void putU16(QByteArray& out, qint64 offset, quint16 value) {
    out[offset] = char(value >> 8);
    out[offset + 1] = char(value);
}

void putU32(QByteArray& out, qint64 offset, quint32 value) {
    putU16(out, offset, quint16(value >> 16));
    putU16(out, offset + 2, quint16(value));
}

void appendU16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value));
}

void appendU32(QByteArray& out, quint32 value) {
    appendU16(out, quint16(value >> 16));
    appendU16(out, quint16(value));
}

void padTo4(QByteArray& out) {
    while (out.size() % 4 != 0) out.append('\0');
}

// Sums big-endian 32-bit words modulo 2^32. Missing bytes of the last word count as zero, so a
// table gives the same sum before and after padding: 01 02 03 04 05 gives 0x01020304 + 0x05000000
// = 0x06020304.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
    for (qint64 i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (qint64 k = 0; k < 4; ++k) word = word << 8 | (i + k < data.size() ? bytes[i + k] : 0u);
        sum += word;
    }
    return sum;
}

// The outlines: 'loca' offsets into 'glyf', validated as glyphs are reached.
class GlyphStore {
public:
    GlyphStore(TableReader loca, TableReader glyf, bool longOffsets, int numGlyphs)
        : loca_(std::move(loca)),
          glyf_(std::move(glyf)),
          longOffsets_(longOffsets),
          numGlyphs_(numGlyphs) {
        // There is one entry more than there are glyphs, because a glyph ends where the next one
        // starts.
        loca_.require(0, qint64(numGlyphs + 1) * (longOffsets ? 4 : 2));
    }

    int numGlyphs() const { return numGlyphs_; }

    // The byte range of `glyph` in 'glyf'.
    std::pair<qint64, qint64> range(int glyph) const {
        const qint64 start = offset(glyph);
        const qint64 end = offset(glyph + 1);
        if (start > end || end > glyf_.size())
            fail(QStringLiteral("glyph %1 lies outside the 'glyf' table").arg(glyph));
        // An empty range is valid and means a glyph without an outline; any other has to hold the
        // header, from which components() reads the contour count.
        if (end > start && end - start < kGlyphHeaderSize)
            fail(QStringLiteral("glyph %1 is truncated").arg(glyph));
        return {start, end};
    }

    QByteArray data(int glyph) const {
        const auto [start, end] = range(glyph);
        return glyf_.bytes().mid(start, end - start);
    }

    // The glyphs a composite glyph is built from; none for a simple or empty glyph.
    std::vector<int> components(int glyph) const {
        const auto [start, end] = range(glyph);
        std::vector<int> result;
        if (start == end || glyf_.i16(start) >= 0) return result;
        qint64 at = start + kGlyphHeaderSize;
        quint16 flags = 0;
        do {
            if (at + 4 > end) fail(QStringLiteral("composite glyph %1 is truncated").arg(glyph));
            flags = glyf_.u16(at);
            const int component = glyf_.u16(at + 2);
            if (component >= numGlyphs_)
                fail(QStringLiteral("composite glyph %1 uses glyph %2, which does not exist")
                         .arg(glyph)
                         .arg(component));
            result.push_back(component);
            // A record is flags and glyph index (4 bytes), two arguments as words or bytes, and an
            // optional transform. Word arguments with a single scale take 4 + 4 + 2 = 10 bytes. As
            // at grows by at least 6 each round, the checks against end stop the loop even if the
            // flags keep asking for more.
            at += 4 + ((flags & kArg1And2AreWords) ? 4 : 2);
            if (flags & kWeHaveAScale)
                at += 2;
            else if (flags & kWeHaveAnXAndYScale)
                at += 4;
            else if (flags & kWeHaveATwoByTwo)
                at += 8;
            if (at > end) fail(QStringLiteral("composite glyph %1 is truncated").arg(glyph));
        } while (flags & kMoreComponents);
        return result;
    }

private:
    // The short format stores halved offsets: an entry of 300 means byte 600.
    qint64 offset(int index) const {
        return longOffsets_ ? qint64(loca_.u32(qint64(index) * 4))
                            : qint64(loca_.u16(qint64(index) * 2)) * 2;
    }

    TableReader loca_;
    TableReader glyf_;
    bool longOffsets_;
    int numGlyphs_;
};

// Marks glyph 0, the requested glyphs and every component they use, refusing composite loops.
std::vector<bool> glyphsToKeep(const GlyphStore& store, const std::vector<quint32>& requested) {
    // OnPath marks glyphs whose components are still being followed, so meeting one again is a
    // loop. Done glyphs may be met again, since several composites can share a component.
    enum class State : quint8 { Unseen, OnPath, Done };
    std::vector<State> state(store.numGlyphs(), State::Unseen);
    struct Frame {
        int glyph;
        std::vector<int> components;
        size_t next = 0;
    };
    // An explicit stack instead of recursion, so deep nesting in a font cannot exhaust the call
    // stack.
    std::vector<Frame> path;

    auto visit = [&](int root) {
        if (state[root] != State::Unseen) return;
        state[root] = State::OnPath;
        path.push_back({root, store.components(root)});
        while (!path.empty()) {
            Frame& top = path.back();
            if (top.next == top.components.size()) {
                state[top.glyph] = State::Done;
                path.pop_back();
                continue;
            }
            // next is advanced and the component copied before push_back, which may move the
            // frames and leave top dangling.
            const int component = top.components[top.next++];
            if (state[component] == State::OnPath)
                fail(QStringLiteral("composite glyph %1 contains itself").arg(component));
            if (state[component] == State::Unseen) {
                state[component] = State::OnPath;
                path.push_back({component, store.components(component)});
            }
        }
    };

    // Glyph 0 stands for missing characters and is kept whatever was requested, so keep has at
    // least one true entry when count is computed from it.
    visit(0);
    for (quint32 glyph : requested)
        if (glyph < quint32(store.numGlyphs())) visit(int(glyph));

    std::vector<bool> keep(state.size());
    for (size_t i = 0; i < state.size(); ++i) keep[i] = state[i] == State::Done;
    return keep;
}

struct Outlines {
    QByteArray glyf;
    QByteArray loca;
    bool longOffsets;
};

// 'glyf' with the kept glyphs only, each padded to 4 bytes, and its 'loca'.
Outlines buildOutlines(const GlyphStore& store, const std::vector<bool>& keep, int count,
                       bool longOffsets) {
    Outlines result;
    std::vector<qint64> offsets(count + 1);
    for (int glyph = 0; glyph < count; ++glyph) {
        // A dropped glyph adds no bytes, so its offset equals the next one and it reads as empty.
        offsets[glyph] = result.glyf.size();
        if (keep[glyph]) {
            result.glyf.append(store.data(glyph));
            padTo4(result.glyf);
        }
    }
    offsets[count] = result.glyf.size();

    // A long source stays long; a short one is switched when the padded total passes the limit.
    // Halving below loses nothing, as each offset is a multiple of 4.
    result.longOffsets = longOffsets || offsets[count] > kMaxShortLocaOffset;
    for (qint64 offset : offsets) {
        if (result.longOffsets)
            appendU32(result.loca, quint32(offset));
        else
            appendU16(result.loca, quint16(offset / 2));
    }
    return result;
}

// 'hmtx' for the first `count` glyphs, one full metric each; dropped glyphs get zeros.
QByteArray buildHorizontalMetrics(const TableReader& hmtx, int numberOfHMetrics,
                                  const std::vector<bool>& keep, int count) {
    // Just the full metrics are required; the bearings after them may be cut short and then count
    // as zero.
    hmtx.require(0, qint64(numberOfHMetrics) * 4);
    QByteArray out;
    out.reserve(count * 4);
    for (int glyph = 0; glyph < count; ++glyph) {
        quint16 advance = 0;
        qint16 bearing = 0;
        if (keep[glyph]) {
            // Glyphs past the full metrics share the last advance and have only a bearing. With 3
            // metrics, glyph 5 takes the advance of metric 2 and the bearing at 3 * 4 + (5 - 3) *
            // 2 = 16.
            const int metric = std::min(glyph, numberOfHMetrics - 1);
            advance = hmtx.u16(qint64(metric) * 4);
            if (glyph < numberOfHMetrics) {
                bearing = hmtx.i16(qint64(glyph) * 4 + 2);
            } else {
                const qint64 at =
                    qint64(numberOfHMetrics) * 4 + qint64(glyph - numberOfHMetrics) * 2;
                if (at + 2 <= hmtx.size()) bearing = hmtx.i16(at);
            }
        }
        appendU16(out, advance);
        appendU16(out, quint16(bearing));
    }
    return out;
}

struct Table {
    QByteArray tag;
    QByteArray data;
};

// The sfnt file: table directory sorted by tag, tables 4-byte aligned, checksums set.
QByteArray assemble(std::vector<Table> tables) {
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.tag < b.tag; });
    const auto numTables = quint16(tables.size());
    // The directory's search fields come from the largest power of two not above the table count:
    // 10 tables give entrySelector 3, searchRange 128 and a last field of 160 - 128 = 32.
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= numTables) ++entrySelector;
    const quint16 searchRange = quint16(16u << entrySelector);

    QByteArray font;
    appendU32(font, 0x00010000);
    appendU16(font, numTables);
    appendU16(font, searchRange);
    appendU16(font, entrySelector);
    appendU16(font, quint16(numTables * 16 - searchRange));

    // Data starts after the 12-byte header and one 16-byte record per table. Records keep the
    // unpadded length while offsets step by the padded one: a 54-byte table moves the next by 56.
    qint64 offset = 12 + qint64(numTables) * 16;
    qint64 headOffset = -1;
    for (const Table& table : tables) {
        font.append(table.tag);
        appendU32(font, checksum(table.data));
        appendU32(font, quint32(offset));
        appendU32(font, quint32(table.data.size()));
        if (table.tag == "head") headOffset = offset;
        offset += (table.data.size() + 3) / 4 * 4;
    }
    for (const Table& table : tables) {
        font.append(table.data);
        padTo4(font);
    }
    // The adjustment field has to be zero while both the 'head' checksum and this whole-font sum
    // are taken, which subsetTables() ensures. A 'head' table has to be among the tables, as
    // headOffset would otherwise stay -1.
    putU32(font, headOffset + kHeadChecksumAdjustment, kChecksumMagic - checksum(font));
    return font;
}

QByteArray subsetTables(const FontTableLookup& tables, const std::vector<quint32>& glyphs) {
    QByteArray glyfBytes = tables("glyf");
    // Without 'glyf' there are no TrueType outlines to reduce, so the caller gets an empty array
    // and no error.
    if (glyfBytes.isEmpty()) return {};

    QByteArray head = tables("head");
    QByteArray maxp = tables("maxp");
    TableReader locaReader(tables("loca"), "loca");
    if (head.size() < kHeadMinSize) fail(QStringLiteral("the 'head' table is missing or short"));
    if (maxp.size() < kMaxpMinSize) fail(QStringLiteral("the 'maxp' table is missing or short"));

    const int numGlyphs = TableReader(maxp, "maxp").u16(kMaxpNumGlyphs);
    const qint16 locaFormat = TableReader(head, "head").i16(kHeadIndexToLocFormat);
    if (numGlyphs == 0) fail(QStringLiteral("the font has no glyphs"));
    if (locaFormat != 0 && locaFormat != 1)
        fail(QStringLiteral("unknown 'loca' format %1").arg(locaFormat));

    const GlyphStore store(std::move(locaReader), TableReader(std::move(glyfBytes), "glyf"),
                           locaFormat == 1, numGlyphs);
    const std::vector<bool> keep = glyphsToKeep(store, glyphs);
    // Glyphs after the last kept one are left out altogether; ids below it stay put.
    const int count = int(std::find(keep.rbegin(), keep.rend(), true).base() - keep.begin());

    // With glyphs 0 and 5 kept, count is 6: ids 1 to 4 stay as empty slots and later ones vanish.
    // 'loca', 'maxp', 'hmtx' and 'hhea' have to agree on this count.
    Outlines outlines = buildOutlines(store, keep, count, locaFormat == 1);
    std::vector<Table> result;
    result.push_back({"glyf", std::move(outlines.glyf)});
    result.push_back({"loca", std::move(outlines.loca)});

    putU32(head, kHeadChecksumAdjustment, 0);
    // The format has to match what buildOutlines() chose, which can differ from the source.
    putU16(head, kHeadIndexToLocFormat, outlines.longOffsets ? 1 : 0);
    result.push_back({"head", head});
    putU16(maxp, kMaxpNumGlyphs, quint16(count));
    result.push_back({"maxp", maxp});

    QByteArray hhea = tables("hhea");
    if (!hhea.isEmpty()) {
        if (hhea.size() < kHheaMinSize) fail(QStringLiteral("the 'hhea' table is truncated"));
        const int numberOfHMetrics = TableReader(hhea, "hhea").u16(kHheaNumberOfHMetrics);
        if (numberOfHMetrics == 0) fail(QStringLiteral("the 'hhea' table has no metrics"));
        const TableReader hmtx(tables("hmtx"), "hmtx");
        result.push_back({"hmtx", buildHorizontalMetrics(hmtx, numberOfHMetrics, keep, count)});
        // Each glyph now has a full metric, so the metric count equals the glyph count.
        putU16(hhea, kHheaNumberOfHMetrics, quint16(count));
        result.push_back({"hhea", hhea});
    }

    // Glyph names are not needed: the font is addressed by glyph id.
    const QByteArray post = tables("post");
    if (post.size() >= kPostHeaderSize) {
        QByteArray header = post.left(kPostHeaderSize);
        // Version 3 of 'post' is a header without a name list.
        putU32(header, 0, 0x00030000);
        result.push_back({"post", header});
    }

    for (const char* tag : kVerbatimTables) {
        QByteArray data = tables(tag);
        if (!data.isEmpty()) result.push_back({QByteArray(tag), std::move(data)});
    }
    return assemble(std::move(result));
}

QByteArray subsetNamed(const FontTableLookup& tables, const std::vector<quint32>& glyphs,
                       const QString& fontName) {
    try {
        return subsetTables(tables, glyphs);
    } catch (const Error& error) {
        const QString font = fontName.isEmpty() ? QStringLiteral("The TrueType font")
                                                : QStringLiteral("The font \"%1\"").arg(fontName);
        throw Error(
            QStringLiteral("%1 is damaged and cannot be embedded: %2.").arg(font, error.message()));
    }
}

}  // namespace

QByteArray subsetTrueType(const FontTableLookup& tables, const std::vector<quint32>& glyphs) {
    return subsetNamed(tables, glyphs, QString());
}

QByteArray subsetTrueType(const QRawFont& font, const std::vector<quint32>& glyphs) {
    // The lambda holds a reference to font, which is enough because the lookup is used only during
    // this call.
    return subsetNamed([&font](const char* tag) { return font.fontTable(tag); }, glyphs,
                       font.familyName());
}

}  // namespace report::pdf
