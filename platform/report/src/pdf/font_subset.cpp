/*
 * Turns a set of loose font tables into an embeddable subset. The tables are fetched one by one
 * through a lookup, packed into an OpenType file in memory, and that file is given to HarfBuzz,
 * which cuts it down to the requested glyphs. The kind of outlines found first steers the rest:
 * which tables are fetched, which version tag the file gets and which bytes are embedded. The
 * QRawFont overload only wraps its font in such a lookup, so both entry points share one path.
 * Failures are thrown as Error with the font's name in the message.
 */
#include "pdf/font_subset.h"

#include <hb-subset.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "report/error.h"

namespace report::pdf {
namespace {

// The destroy function is a template argument, so each alias below releases its HarfBuzz reference
// on every exit, including the throws in subsetFont.
template <typename T, void (*destroy)(T*)>
struct HbDeleter {
    void operator()(T* p) const { destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, HbDeleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, HbDeleter<hb_face_t, hb_face_destroy>>;
using Input =
    std::unique_ptr<hb_subset_input_t, HbDeleter<hb_subset_input_t, hb_subset_input_destroy>>;

// The tables a PDF font program of each kind needs, in the order of a table directory.
constexpr const char* kTrueTypeTables[] = {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea",
                                           "hmtx", "loca", "maxp", "name", "post", "prep"};
constexpr const char* kCffTables[] = {"CFF ", "OS/2", "head", "hhea",
                                      "hmtx", "maxp", "name", "post"};

// OpenType numbers are big-endian, so the high byte goes first: 0x1234 is appended as 12 34.
void appendU16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8)).append(char(v));
}
void appendU32(QByteArray& out, quint32 v) {
    appendU16(out, quint16(v >> 16));
    appendU16(out, quint16(v));
}

// Sums the table as big-endian 32-bit words, wrapping on overflow; a short last word is filled
// with zeros. The bytes 00 00 00 01 02 give 0x00000001 + 0x02000000 = 0x02000001.
quint32 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? quint8(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// An OpenType font file around `tables` (tag, bytes), which are in directory order.
QByteArray fontFile(quint32 version,
                    const std::vector<std::pair<const char*, QByteArray>>& tables) {
    const quint16 count = quint16(tables.size());
    // The directory's search fields need the largest power of two not above the count. For 12
    // tables power is 8 and log2 is 3, so the fields are 128, 3 and 192 - 128 = 64.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) power *= 2, ++log2;
    QByteArray out;
    appendU32(out, version);
    appendU16(out, count);
    appendU16(out, quint16(power * 16));
    appendU16(out, log2);
    appendU16(out, quint16(count * 16 - power * 16));
    // Table data starts after the 12-byte header and the 16-byte records, at 204 for 12 tables.
    // Offsets advance by the padded size while the record keeps the real length: 5 bytes are
    // recorded as 5 but occupy 8.
    quint32 offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        out.append(tag, 4);
        appendU32(out, checksum(data));
        appendU32(out, offset);
        appendU32(out, quint32(data.size()));
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        // Must match the rounding used for the offsets above; the outer modulo makes the padding
        // 0, not 4, for a size already divisible by 4.
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// Copies the bytes, so the result stays valid after the blob is released.
QByteArray bytesOf(hb_blob_t* blob) {
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    return QByteArray(data, length);
}

}  // namespace

// 'glyf' is tested first, so a face with both kinds of outlines counts as TrueType.
Outlines outlinesOf(const FontTableLookup& tables) {
    if (!tables("glyf").isEmpty()) return Outlines::TrueType;
    if (!tables("CFF ").isEmpty()) return Outlines::Cff;
    return Outlines::None;
}

FontSubset subsetFont(const QRawFont& font, const std::vector<quint32>& glyphs,
                      const std::vector<char16_t>& characters) {
    return subsetFont([&font](const char* tag) { return font.fontTable(tag); }, glyphs,
                      font.familyName(), characters);
}

FontSubset subsetFont(const FontTableLookup& tables, const std::vector<quint32>& glyphs,
                      const QString& name, const std::vector<char16_t>& characters) {
    const QString font =
        name.isEmpty() ? QStringLiteral("The font") : QStringLiteral("The font \"%1\"").arg(name);
    FontSubset result;
    result.outlines = outlinesOf(tables);
    if (result.outlines == Outlines::None)
        throw Error(font + QStringLiteral(" has no TrueType or CFF outlines to embed"));
    const bool trueType = result.outlines == Outlines::TrueType;

    std::vector<std::pair<const char*, QByteArray>> kept;
    const std::span<const char* const> wanted = trueType
                                                    ? std::span<const char* const>(kTrueTypeTables)
                                                    : std::span<const char* const>(kCffTables);
    for (const char* tag : wanted) {
        QByteArray data = tables(tag);
        // Absent tables get no directory entry at all.
        if (!data.isEmpty()) kept.emplace_back(tag, std::move(data));
    }
    if (!characters.empty()) {
        QByteArray cmap = tables("cmap");
        if (cmap.isEmpty()) throw Error(font + QStringLiteral(" has no character map"));
        // Appended last, which breaks the directory order that the constant lists already have;
        // hence the sort. Bytewise, capitals come before small letters, so 'cmap' lands between
        // 'OS/2' and 'cvt '.
        kept.emplace_back("cmap", std::move(cmap));
        // the directory is sorted by tag, as bytes
        std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return std::memcmp(a.first, b.first, 4) < 0;
        });
    }
    const QByteArray source = fontFile(trueType ? 0x00010000u : 0x4F54544Fu /* OTTO */, kept);

    const QString damaged = font + QStringLiteral(" is damaged and cannot be embedded");
    // The blob refers to the bytes of `source` without copying them, so `source` has to outlive
    // the blob and the faces made from it.
    const Blob blob(hb_blob_create(source.constData(), unsigned(source.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    const Face face(hb_face_create(blob.get(), 0));
    // hb_face_create does not return null for unusable data but an empty face, so a glyph count of
    // zero is the sign of failure.
    const unsigned glyphCount = hb_face_get_glyph_count(face.get());
    if (glyphCount == 0) throw Error(damaged);

    const Input input(hb_subset_input_create_or_fail());
    if (!input) throw Error(damaged);
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input.get());
    hb_set_add(glyphSet, 0);
    for (quint32 g : glyphs)
        if (g < glyphCount) hb_set_add(glyphSet, g);
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    // HarfBuzz also keeps the glyphs these characters map to, even when `glyphs` does not list
    // them.
    for (char16_t c : characters) hb_set_add(unicodes, c);
    // The notdef outline shows a missing character as the screen does.
    hb_subset_input_set_flags(input.get(),
                              HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    const Face subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset) throw Error(damaged);
    const Blob file(hb_face_reference_blob(subset.get()));
    result.font = bytesOf(file.get());
    if (trueType) {
        result.embedded = result.font;
    } else {
        const Blob cff(hb_face_reference_table(subset.get(), HB_TAG('C', 'F', 'F', ' ')));
        result.embedded = bytesOf(cff.get());
    }
    // Also catches a subset whose file or 'CFF ' table came out empty although the subsetter
    // returned a face.
    if (result.embedded.isEmpty()) throw Error(damaged);
    return result;
}

}  // namespace report::pdf
