// TrueType subsetting: subsets of real fonts load again with the kept outlines and advances,
// composite glyphs keep their components, the sfnt structure and checksums hold, and damaged
// tables are refused with a clear error.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QRawFont>
#include <functional>
#include <map>

#include "pdf/truetype_subset.h"
#include "report/layout.h"
#include "report_test_support.h"

namespace report::pdf {
namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation/");

// Big-endian read with no range check, so both at and at + 1 must lie inside the array. The quint8
// casts matter where char is signed: without them a byte such as 0xF4 would sign-extend and spoil
// the high byte. 0x01 0xF4 gives 500.
quint16 u16(const QByteArray& data, qint64 at) {
    return quint16(quint8(data[at]) << 8 | quint8(data[at + 1]));
}
quint32 u32(const QByteArray& data, qint64 at) {
    return quint32(u16(data, at)) << 16 | u16(data, at + 2);
}
void setU16(QByteArray& data, qint64 at, quint16 value) {
    data[at] = char(value >> 8);
    data[at + 1] = char(value);
}
void appendU16(QByteArray& data, quint16 value) {
    data.append(char(value >> 8));
    data.append(char(value));
}
void appendU32(QByteArray& data, quint32 value) {
    appendU16(data, quint16(value >> 16));
    appendU16(data, quint16(value));
}

// Adds the data up as big-endian 32-bit words, wrapping modulo 2^32. A length that is no multiple
// of 4 is zero-padded in a copy first: 10 bytes are summed as 12.
quint32 sfntChecksum(const QByteArray& data) {
    QByteArray padded = data;
    while (padded.size() % 4) padded.append('\0');
    quint32 sum = 0;
    for (qint64 i = 0; i < padded.size(); i += 4) sum += u32(padded, i);
    return sum;
}

using Tables = std::map<QByteArray, QByteArray>;

// The table set is captured by value, so the returned function stays usable after a temporary such
// as font.tables() is gone. An absent tag yields an empty array, so a cleared table and a missing
// one look the same to the reader.
FontTableLookup lookup(const Tables& tables) {
    return [tables](const char* tag) {
        const auto it = tables.find(QByteArray(tag));
        return it == tables.end() ? QByteArray() : it->second;
    };
}

// The tables of a font file, read through its table directory.
Tables readFontFile(const QByteArray& file) {
    Tables tables;
    // The table count sits at byte 4 and the 16-byte entries start at byte 12, each with its tag
    // first, the offset at +8 and the length at +12. The file must hold at least its header, and
    // mid() silently clips a table that runs past the end.
    for (int i = 0; i < u16(file, 4); ++i) {
        const qint64 entry = 12 + i * 16;
        tables[file.mid(entry, 4)] = file.mid(u32(file, entry + 8), u32(file, entry + 12));
    }
    return tables;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A font
    // that cannot be opened is recorded as a failure and an empty array is returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// One id per glyph in text order. Repeated letters give repeated ids, so the callers also exercise
// duplicates in the requested list.
std::vector<quint32> glyphsOf(const QRawFont& font, const QString& text) {
    std::vector<quint32> glyphs;
    for (quint32 glyph : font.glyphIndexesForString(text)) glyphs.push_back(glyph);
    return glyphs;
}

// Byte range of a glyph in a table set, from 'loca' in the format 'head' names.
std::pair<qint64, qint64> glyphRange(const Tables& tables, int glyph) {
    const QByteArray& loca = tables.at("loca");
    // 'loca' has one entry more than there are glyphs, so reading the entry after the last glyph
    // is valid and gives its end. The short format on the next line stores offsets halved: an
    // entry of 17 means byte 34.
    if (u16(tables.at("head"), 50) == 1) return {u32(loca, glyph * 4), u32(loca, glyph * 4 + 4)};
    return {2 * qint64(u16(loca, glyph * 2)), 2 * qint64(u16(loca, glyph * 2 + 2))};
}

bool isComposite(const Tables& tables, int glyph) {
    const auto [start, end] = glyphRange(tables, glyph);
    // A negative contour count marks a composite. The length is tested first because an empty
    // glyph has no header of its own; its start is already the next glyph's data or the end of
    // 'glyf'.
    return end > start && qint16(u16(tables.at("glyf"), start)) < 0;
}

class ReportTrueTypeSubset : public ::testing::TestWithParam<QString> {};

TEST_P(ReportTrueTypeSubset, KeepsOutlinesAndAdvancesOfTheRequestedGlyphsOnly) {
    const QRawFont original(GetParam(), 12);
    ASSERT_TRUE(original.isValid());
    const std::vector<quint32> kept =
        glyphsOf(original, QStringLiteral("Frete pago: R$ 1.234,56 — Ação São João"));
    // None of these characters occurs in the kept text, and none may become a component of a kept
    // glyph, or the emptiness check below would fail.
    const std::vector<quint32> dropped = glyphsOf(original, QStringLiteral("ZXWKqy%"));

    const QByteArray subset = subsetTrueType(original, kept);
    const QRawFont reloaded(subset, 12);
    ASSERT_TRUE(reloaded.isValid());

    // Both fonts are asked with the same id: subsetting does not renumber glyphs.
    for (quint32 glyph : kept) {
        EXPECT_TRUE(reloaded.pathForGlyph(glyph) == original.pathForGlyph(glyph)) << glyph;
        const QList<quint32> one{glyph};
        EXPECT_EQ(reloaded.advancesForGlyphIndexes(one), original.advancesForGlyphIndexes(one))
            << glyph;
    }
    for (quint32 glyph : dropped) {
        // Guards the next check, which would prove nothing for a glyph that has no outline in the
        // original either.
        ASSERT_FALSE(original.pathForGlyph(glyph).isEmpty()) << glyph;
        EXPECT_TRUE(reloaded.pathForGlyph(glyph).isEmpty()) << glyph;
    }
    EXPECT_LT(subset.size() * 4, readFile(GetParam()).size());
}

TEST_P(ReportTrueTypeSubset, CompositeGlyphKeepsItsComponents) {
    const QRawFont original(GetParam(), 12);
    const Tables tables = readFontFile(readFile(GetParam()));
    for (QChar letter : QStringLiteral("éÇãÕ")) {
        const std::vector<quint32> glyph = glyphsOf(original, QString(letter));
        ASSERT_EQ(glyph.size(), 1u);
        // If the font drew this letter as a simple glyph, the test would pass without touching any
        // component handling.
        ASSERT_TRUE(isComposite(tables, int(glyph[0]))) << "no composite to test with";

        // Only the composite's own id is passed, so the subsetter has to find the base letter and
        // the accent itself.
        const QRawFont reloaded(subsetTrueType(original, glyph), 12);
        ASSERT_TRUE(reloaded.isValid());
        const QPainterPath outline = reloaded.pathForGlyph(glyph[0]);
        EXPECT_FALSE(outline.isEmpty()) << QString(letter).toStdString();
        EXPECT_TRUE(outline == original.pathForGlyph(glyph[0])) << QString(letter).toStdString();
    }
}

TEST_P(ReportTrueTypeSubset, DirectoryAndChecksumsAreValid) {
    const QRawFont original(GetParam(), 12);
    const QByteArray font = subsetTrueType(original, glyphsOf(original, QStringLiteral("Ção1")));

    ASSERT_GE(font.size(), 12);
    EXPECT_EQ(u32(font, 0), 0x00010000u);
    const int numTables = u16(font, 4);
    // The header's search fields derive from the largest power of two not above the table count.
    // For 12 tables power is 8 and log2 is 3, so the fields are 128, 3 and 192 - 128 = 64.
    int power = 1, log2 = 0;
    while (power * 2 <= numTables) power *= 2, ++log2;
    EXPECT_EQ(u16(font, 6), power * 16);
    EXPECT_EQ(u16(font, 8), log2);
    EXPECT_EQ(u16(font, 10), numTables * 16 - power * 16);

    QByteArray previousTag;
    for (int i = 0; i < numTables; ++i) {
        const qint64 entry = 12 + i * 16;
        const QByteArray tag = font.mid(entry, 4);
        const quint32 offset = u32(font, entry + 8), length = u32(font, entry + 12);
        // Strictly ascending tags allow a binary search of the directory and also rule out
        // duplicates. The empty starting tag sorts before the first real one.
        EXPECT_LT(previousTag, tag);
        previousTag = tag;
        EXPECT_EQ(offset % 4, 0u) << tag.constData();
        // Fatal, since mid() would clip an overlong table and the checksum would then cover the
        // wrong bytes. Widening to qint64 keeps offset + length from wrapping.
        ASSERT_LE(qint64(offset) + length, font.size()) << tag.constData();
        QByteArray data = font.mid(offset, length);
        // Bytes 8 to 11 of 'head' hold the adjustment for the whole file, and the table's own
        // checksum is defined with them at zero. Only the copy is changed, so the file sum below
        // still sees the real value.
        if (tag == "head") setU16(data, 8, 0), setU16(data, 10, 0);
        EXPECT_EQ(u32(font, entry + 4), sfntChecksum(data)) << tag.constData();
    }
    // The adjustment in 'head' is chosen so that the complete file, adjustment included, sums to
    // this constant.
    EXPECT_EQ(sfntChecksum(font), 0xB1B0AFBAu);

    const Tables tables = readFontFile(font);
    for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ", "fpgm", "prep",
                            "OS/2", "name", "post"})
        EXPECT_TRUE(tables.count(tag)) << tag;
    for (int glyph = 0; glyph < u16(tables.at("maxp"), 4); ++glyph) {
        const auto [start, end] = glyphRange(tables, glyph);
        EXPECT_LE(start, end);
        EXPECT_EQ(start % 2, 0);
    }
}

TEST_P(ReportTrueTypeSubset, IgnoresGlyphIdsBeyondTheFont) {
    const QRawFont original(GetParam(), 12);
    std::vector<quint32> glyphs = glyphsOf(original, QStringLiteral("Boi"));
    const QByteArray expected = subsetTrueType(original, glyphs);
    const quint32 numGlyphs = u16(original.fontTable("maxp"), 4);
    // numGlyphs is the first invalid id. 70000 does not fit 16 bits and would turn into glyph 4464
    // if it were truncated; 0xFFFFFFFF would become -1 as a signed int. The result must be
    // byte-identical, so such ids may not raise the glyph count either.
    glyphs.insert(glyphs.end(), {numGlyphs, numGlyphs + 1, 70000, 0xFFFFFFFFu});
    EXPECT_EQ(subsetTrueType(original, glyphs), expected);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ReportTrueTypeSubset,
                         ::testing::Values(kLiberation + "LiberationSans-Regular.ttf",
                                           kLiberation + "LiberationSerif-Bold.ttf",
                                           kDejaVu + "DejaVuSans.ttf",
                                           kDejaVu + "DejaVuSansMono.ttf"),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, hence the removed hyphen: LiberationSans-Regular
                             // becomes LiberationSansRegular.
                             return QFileInfo(info.param).baseName().remove('-').toStdString();
                         });

TEST(ReportTrueTypeSubsetOutlines, FontWithoutGlyfTableGivesAnEmptyResult) {
    Tables tables = readFontFile(readFile(kDejaVu + "DejaVuSans.ttf"));
    tables.erase("glyf");
    // No 'glyf' table is not treated as damage: the result is empty and nothing is thrown. A
    // default-constructed QRawFont, which has no tables at all, gets the same answer.
    EXPECT_TRUE(subsetTrueType(lookup(tables), {0, 36}).isEmpty());
    EXPECT_TRUE(subsetTrueType(QRawFont(), {0, 36}).isEmpty());
}

// A minimal table set around hand-made glyph programs.
struct FakeFont {
    // The position in this vector is the glyph id that components and requests refer to.
    std::vector<QByteArray> glyphs;
    bool longLoca = false;

    Tables tables() const {
        QByteArray glyf, loca, hmtx;
        // Short offsets are stored halved, so glyph sizes must be even and the total at most
        // 0x1FFFE bytes; larger sets need longLoca.
        auto addOffset = [&](qint64 offset) {
            if (longLoca)
                appendU32(loca, quint32(offset));
            else
                appendU16(loca, quint16(offset / 2));
        };
        for (size_t i = 0; i < glyphs.size(); ++i) {
            addOffset(glyf.size());
            glyf.append(glyphs[i]);
            // Advances of 500 + id make each glyph's metrics recognisable after subsetting.
            appendU16(hmtx, quint16(500 + i));
            appendU16(hmtx, 0);
        }
        // The closing entry gives the last glyph its end.
        addOffset(glyf.size());
        QByteArray head(54, '\0');
        setU16(head, 12, 0x5F0F), setU16(head, 14, 0x3CF5);
        setU16(head, 50, longLoca ? 1 : 0);
        QByteArray maxp;
        appendU32(maxp, 0x00005000);
        appendU16(maxp, quint16(glyphs.size()));
        QByteArray hhea(36, '\0');
        // Every glyph has its own 4-byte advance and bearing pair, so 'hmtx' has no trailing part
        // with bearings only.
        setU16(hhea, 34, quint16(glyphs.size()));
        return {{"head", head}, {"maxp", maxp}, {"hhea", hhea},
                {"hmtx", hmtx}, {"loca", loca}, {"glyf", glyf}};
    }
};

// A simple glyph of `size` bytes (even, at least the 10-byte header) filled with `fill`.
QByteArray simpleGlyph(int size, char fill = 'x') {
    QByteArray glyph(size, fill);
    // A contour count of 1 makes the glyph simple. The rest is filler and no real outline, which
    // is enough because these tests compare bytes and draw nothing.
    setU16(glyph, 0, 1);
    return glyph;
}

struct Component {
    quint16 glyph;
    quint16 flags = 0;
};

// A composite glyph; MORE_COMPONENTS is set on all but the last component, and the
// argument and transform fields are sized by each component's flags.
QByteArray compositeGlyph(const std::vector<Component>& components) {
    QByteArray glyph(10, '\0');
    setU16(glyph, 0, 0xFFFF);
    for (size_t i = 0; i < components.size(); ++i) {
        const quint16 flags = components[i].flags | (i + 1 < components.size() ? 0x0020 : 0);
        appendU16(glyph, flags);
        appendU16(glyph, components[i].glyph);
        // Arguments take 4 bytes as words, else 2; a single scale adds 2, separate x and y scales
        // 4, and a 2x2 matrix 8. Flags 0x0081 therefore give 4 + 8 = 12 bytes after the glyph id.
        int extra = (flags & 0x0001) ? 4 : 2;
        if (flags & 0x0008) extra += 2;
        if (flags & 0x0040) extra += 4;
        if (flags & 0x0080) extra += 8;
        glyph.append(QByteArray(extra, '\x01'));
    }
    return glyph;
}

int glyphCount(const Tables& tables) {
    return u16(tables.at("maxp"), 4);
}
qint64 glyphLength(const Tables& tables, int glyph) {
    const auto [start, end] = glyphRange(tables, glyph);
    return end - start;
}

TEST(ReportTrueTypeSubsetOutlines, ComponentFieldSizesFollowTheirFlags) {
    // One component per field-size flag: misreading any size loses the components after it.
    FakeFont font{
        {simpleGlyph(12),
         compositeGlyph(
             {{2, 0x0001}, {3, 0x0008}, {4, 0x0040}, {5, 0x0080}, {6, 0x0001 | 0x0080}, {7}}),
         simpleGlyph(12), simpleGlyph(14), simpleGlyph(16), simpleGlyph(18), simpleGlyph(20),
         simpleGlyph(22), simpleGlyph(24)}};
    // Only glyph 1 is requested; 2 to 7 come in through its component list, and glyph 0 is kept
    // without being asked for.
    const Tables subset = readFontFile(subsetTrueType(lookup(font.tables()), {1}));

    ASSERT_EQ(glyphCount(subset), 8);  // glyph 8 is beyond the last kept one
    for (int glyph = 0; glyph < 8; ++glyph) {
        // Each glyph is padded to a multiple of 4, so 14 bytes become 16. The byte comparison
        // below covers the unpadded part only.
        const qint64 expected = (font.glyphs[glyph].size() + 3) / 4 * 4;
        EXPECT_EQ(glyphLength(subset, glyph), expected) << glyph;
        EXPECT_EQ(subset.at("glyf").mid(glyphRange(subset, glyph).first, font.glyphs[glyph].size()),
                  font.glyphs[glyph])
            << glyph;
    }
}

TEST(ReportTrueTypeSubsetOutlines, DroppedGlyphsAreEmptyAndMetricsZeroed) {
    FakeFont font{{simpleGlyph(12), simpleGlyph(14, 'a'), simpleGlyph(16, 'b'),
                   simpleGlyph(18, 'c'), simpleGlyph(20, 'd')}};
    const Tables subset = readFontFile(subsetTrueType(lookup(font.tables()), {3, 1}));

    ASSERT_EQ(glyphCount(subset), 4);
    // Glyph 2 stays as an empty slot so that glyph 3 keeps its id, while glyph 4 falls off the
    // end. The lengths are 12, 14 padded to 16, nothing, and 18 padded to 20.
    const std::vector<qint64> lengths{12, 16, 0, 20};
    const std::vector<quint16> advances{500, 501, 0, 503};
    for (int glyph = 0; glyph < 4; ++glyph) {
        EXPECT_EQ(glyphLength(subset, glyph), lengths[glyph]) << glyph;
        EXPECT_EQ(u16(subset.at("hmtx"), glyph * 4), advances[glyph]) << glyph;
    }
    EXPECT_EQ(u16(subset.at("hhea"), 34), 4);
}

TEST(ReportTrueTypeSubsetOutlines, ShortOffsetsSwitchToLongOnlyWhenTheyOverflow) {
    // 130-byte glyphs grow to 132 when padded: 1000 of them pass the short format's 0x1FFFE.
    const struct {
        int glyphs;
        int size;
        bool longLoca;
        int expectedFormat;
    } cases[] = {{1000, 130, false, 1}, {900, 130, false, 0}, {10, 130, true, 1}};
    // 1000 glyphs take 130000 bytes in the source, which still fits the short format, but 132000
    // once padded, above 131070. 900 take 118800 and stay short. The third case shows that a long
    // source stays long even when it is tiny.
    for (const auto& c : cases) {
        FakeFont font{std::vector<QByteArray>(c.glyphs, simpleGlyph(c.size)), c.longLoca};
        // A different fill in the last glyph makes a wrong offset visible in the byte comparison.
        font.glyphs.back() = simpleGlyph(c.size, 'z');
        std::vector<quint32> all(c.glyphs);
        for (int i = 0; i < c.glyphs; ++i) all[i] = quint32(i);

        const Tables subset = readFontFile(subsetTrueType(lookup(font.tables()), all));
        EXPECT_EQ(u16(subset.at("head"), 50), c.expectedFormat) << c.glyphs;
        const auto [start, end] = glyphRange(subset, c.glyphs - 1);
        EXPECT_EQ(start, qint64(c.glyphs - 1) * 132) << c.glyphs;
        EXPECT_EQ(subset.at("glyf").mid(start, c.size), font.glyphs.back()) << c.glyphs;
    }
}

TEST(ReportTrueTypeSubsetOutlines, DeepCompositeChainIsFollowedWithoutRecursion) {
    FakeFont font;
    const int depth = 20000;
    // Each glyph refers to the next, so a recursive walk would need about one stack frame per
    // glyph. The 16-byte composites add up to 320000 bytes, hence the long offsets.
    for (int glyph = 0; glyph < depth; ++glyph)
        font.glyphs.push_back(compositeGlyph({{quint16(glyph + 1)}}));
    font.glyphs.push_back(simpleGlyph(12));
    font.longLoca = true;

    const Tables subset = readFontFile(subsetTrueType(lookup(font.tables()), {1}));
    ASSERT_EQ(glyphCount(subset), depth + 1);
    EXPECT_EQ(glyphLength(subset, depth), 12);
}

TEST(ReportTrueTypeSubsetOutlines, DamagedTablesAreRefused) {
    const FakeFont valid{
        {simpleGlyph(12), compositeGlyph({{2}, {3}}), simpleGlyph(14), simpleGlyph(16)}};
    // Rebuilds all tables around the replaced glyph, so offsets and metrics agree with it and only
    // the glyph program is at fault.
    auto withGlyph = [&](int index, QByteArray glyph) {
        FakeFont font = valid;
        font.glyphs[index] = std::move(glyph);
        return font.tables();
    };
    // Changes one finished table and leaves the others as they were. The valid glyphs start at 0,
    // 12, 34 and 48 and end at 64: cutting 'glyf' to 30 bytes ends inside glyph 1, and setting
    // entry 3 to 1 means byte 2, before glyph 2's start.
    auto edited = [&](const char* tag, const std::function<void(QByteArray&)>& edit) {
        Tables tables = valid.tables();
        edit(tables[tag]);
        return tables;
    };
    QByteArray cutComposite = compositeGlyph({{2}, {3}});
    // Leaves 19 of 22 bytes, and halving the odd end offset drops one more. What remains is the
    // header, the first component and the flags of the second.
    cutComposite.chop(3);
    QByteArray endlessComposite = compositeGlyph({{2}});
    setU16(endlessComposite, 10, 0x0020);  // MORE_COMPONENTS on the last one

    const struct {
        const char* name;
        Tables tables;
    } cases[] = {
        {"head missing", edited("head", [](QByteArray& t) { t.clear(); })},
        {"head short", edited("head", [](QByteArray& t) { t.truncate(40); })},
        {"maxp missing", edited("maxp", [](QByteArray& t) { t.clear(); })},
        {"no glyphs", edited("maxp", [](QByteArray& t) { setU16(t, 4, 0); })},
        {"unknown loca format", edited("head", [](QByteArray& t) { setU16(t, 50, 7); })},
        {"loca missing", edited("loca", [](QByteArray& t) { t.clear(); })},
        {"loca short", edited("loca", [](QByteArray& t) { t.chop(2); })},
        {"glyf truncated", edited("glyf", [](QByteArray& t) { t.truncate(30); })},
        {"offset past glyf", edited("loca", [](QByteArray& t) { setU16(t, 4, 0x7000); })},
        {"offsets decrease", edited("loca", [](QByteArray& t) { setU16(t, 6, 1); })},
        {"glyph shorter than its header", withGlyph(2, QByteArray(4, '\0'))},
        {"composite contains itself", withGlyph(1, compositeGlyph({{2}, {1}}))},
        {"composites contain each other",
         [&] {
             FakeFont font = valid;
             font.glyphs[2] = compositeGlyph({{3}});
             font.glyphs[3] = compositeGlyph({{1}});
             return font.tables();
         }()},
        {"component beyond the font", withGlyph(1, compositeGlyph({{2}, {4}}))},
        {"composite cut inside a component", withGlyph(1, cutComposite)},
        {"components run past the glyph", withGlyph(1, endlessComposite)},
        {"hhea short", edited("hhea", [](QByteArray& t) { t.truncate(30); })},
        {"no horizontal metrics", edited("hhea", [](QByteArray& t) { setU16(t, 34, 0); })},
        {"hmtx short", edited("hmtx", [](QByteArray& t) { t.truncate(6); })},
    };
    // The undamaged set must pass with the same request, or the refusals below could have another
    // cause.
    ASSERT_FALSE(subsetTrueType(lookup(valid.tables()), {1}).isEmpty());
    for (const auto& c : cases) {
        try {
            subsetTrueType(lookup(c.tables), {1});
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Error& error) {
            EXPECT_TRUE(error.message().startsWith("The TrueType font is damaged"))
                << c.name << ": " << error.message().toStdString();
        }
    }
}

TEST(ReportTrueTypeSubsetOutlines, DamagedFontFileIsRefusedByName) {
    // The directory says 'glyf' ends after 1000 bytes, long before "Ç" and its components.
    QByteArray file = readFile(kDejaVu + "DejaVuSans.ttf");
    // The length field is written as two halves, high then low. The directory checksum is left
    // stale, and the font must still load for the test to go on.
    for (int i = 0; i < u16(file, 4); ++i)
        if (file.mid(12 + i * 16, 4) == "glyf")
            setU16(file, 12 + i * 16 + 12, 0), setU16(file, 12 + i * 16 + 14, 1000);
    const QRawFont font(file, 12);
    ASSERT_TRUE(font.isValid());
    // Confirms that Qt hands out the shortened table, so the damage really reaches the subsetter.
    ASSERT_EQ(font.fontTable("glyf").size(), 1000);
    try {
        subsetTrueType(font, glyphsOf(font, QStringLiteral("Ç")));
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        // With a QRawFont the message names the font family, unlike the generic wording when only
        // a table lookup is given.
        EXPECT_TRUE(
            error.message().startsWith(QStringLiteral("The font \"DejaVu Sans\" is damaged")))
            << error.message().toStdString();
    }
}

}  // namespace
}  // namespace report::pdf
