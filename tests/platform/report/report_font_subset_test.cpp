// Font subsetting for the PDF writer: subsets of real TrueType and CFF fonts load again with the
// kept outlines and advances at their original glyph ids, composite glyphs keep their
// components, only the tables a PDF font program needs are kept, and faces that cannot be
// embedded are refused with a clear error.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPainterPath>
#include <QRawFont>
#include <map>

#include "pdf/font_subset.h"
#include "report/error.h"
#include "report_test_support.h"

namespace report::pdf {
namespace {

// Paths of installed system fonts. A machine without these packages fails the tests instead of
// skipping them.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation/");
const QString kCantarell = QStringLiteral("/usr/share/fonts/opentype/cantarell/");

// Font files store numbers with the high byte first. The cast through quint8 matters because
// QByteArray holds plain char, so a byte such as 0xFF could otherwise sign-extend and spoil the
// upper bits. The bytes 0x01 0x02 give 0x0102. There is no bounds check here: the caller must know
// that the last byte read lies inside the data.
quint16 u16(const QByteArray& data, qint64 at) {
    return quint16(quint8(data[at]) << 8 | quint8(data[at + 1]));
}
quint32 u32(const QByteArray& data, qint64 at) {
    return quint32(u16(data, at)) << 16 | u16(data, at + 2);
}

using Tables = std::map<QByteArray, QByteArray>;

// The lambda holds its own copy of the map, so it stays valid after a temporary passed in is gone.
// A missing tag yields an empty array, which means an erased table and one cut to zero bytes look
// the same to the subsetter. Tags are matched whole, padding included, as in "cvt " and "CFF ".
FontTableLookup lookup(const Tables& tables) {
    return [tables](const char* tag) {
        const auto it = tables.find(QByteArray(tag));
        return it == tables.end() ? QByteArray() : it->second;
    };
}

// The tables of a font file, read through its table directory.
Tables readFontFile(const QByteArray& file) {
    Tables tables;
    for (int i = 0; i < u16(file, 4); ++i) {
        // Records of 16 bytes follow a 12-byte header, so the record for i = 1 starts at 28, with
        // its table's offset read at 36 and its length at 40. The checksum between tag and offset
        // is not looked at.
        const qint64 entry = 12 + i * 16;
        tables[file.mid(entry, 4)] = file.mid(u32(file, entry + 8), u32(file, entry + 12));
    }
    return tables;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // This is EXPECT because an ASSERT needs a function returning void. After a failure the caller
    // goes on with whatever readAll gives.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The ids follow the text, so they are unsorted and repeat: the two letters "e" of "Frete" give
// the same id twice. The subsetter therefore gets duplicates in the tests that pass longer text.
std::vector<quint32> glyphsOf(const QRawFont& font, const QString& text) {
    std::vector<quint32> glyphs;
    for (quint32 glyph : font.glyphIndexesForString(text)) glyphs.push_back(glyph);
    return glyphs;
}

class ReportFontSubset : public ::testing::TestWithParam<QString> {};

TEST_P(ReportFontSubset, KeepsOutlinesAndAdvancesOfTheRequestedGlyphsOnly) {
    // Both faces are loaded at size 12, since outlines and advances scale with the size and could
    // not be compared otherwise.
    const QRawFont original(GetParam(), 12);
    ASSERT_TRUE(original.isValid());
    const std::vector<quint32> kept =
        glyphsOf(original, QStringLiteral("Frete pago: R$ 1.234,56 — Ação São João"));
    // None of these characters occurs in the kept text, so their glyphs have no reason to survive.
    const std::vector<quint32> dropped = glyphsOf(original, QStringLiteral("ZXWKqy%"));

    const FontSubset subset = subsetFont(original, kept);
    const QRawFont reloaded(subset.font, 12);
    ASSERT_TRUE(reloaded.isValid());
    for (quint32 glyph : kept) {
        EXPECT_TRUE(reloaded.pathForGlyph(glyph) == original.pathForGlyph(glyph)) << glyph;
        const QList<quint32> one{glyph};
        EXPECT_EQ(reloaded.advancesForGlyphIndexes(one), original.advancesForGlyphIndexes(one))
            << glyph;
    }
    for (quint32 glyph : dropped) {
        // Without this check a glyph that is blank in the source font would pass the next line
        // without proving that anything was removed.
        ASSERT_FALSE(original.pathForGlyph(glyph).isEmpty()) << glyph;
        EXPECT_TRUE(reloaded.pathForGlyph(glyph).isEmpty()) << glyph;
    }
    // The embedded program must be under a quarter of the source file: for a file of 400,000
    // bytes, fewer than 100,000.
    EXPECT_LT(subset.embedded.size() * 4, readFile(GetParam()).size());
}

// What the PDF embeds: the whole TrueType program (FontFile2) or the bare CFF program
// (FontFile3), with the tables a reader needs and none of those it does not.
TEST_P(ReportFontSubset, EmbedsTheProgramThePdfFontTypeExpects) {
    const QRawFont original(GetParam(), 12);
    const FontSubset subset = subsetFont(original, glyphsOf(original, QStringLiteral("Ção1")));
    // The directory is read from subset.font because a bare CFF program in subset.embedded has no
    // table directory to read.
    const Tables tables = readFontFile(subset.font);
    for (const char* tag : {"cmap", "GSUB", "GPOS", "GDEF", "kern"})
        EXPECT_FALSE(tables.count(tag)) << tag;
    // fontTable gives an empty array for a table the face lacks, so an empty glyf selects the CFF
    // expectations.
    if (original.fontTable("glyf").isEmpty()) {
        ASSERT_EQ(subset.outlines, Outlines::Cff);
        EXPECT_EQ(u32(subset.font, 0), 0x4F54544Fu);  // 'OTTO'
        EXPECT_EQ(subset.embedded, tables.at("CFF "));
        EXPECT_EQ(subset.embedded.left(1), QByteArray("\x01"));  // CFF major version
    } else {
        ASSERT_EQ(subset.outlines, Outlines::TrueType);
        EXPECT_EQ(u32(subset.font, 0), 0x00010000u);
        EXPECT_EQ(subset.embedded, subset.font);
        for (const char* tag : {"head", "hhea", "maxp", "loca", "glyf", "hmtx"})
            EXPECT_TRUE(tables.count(tag)) << tag;
        // hinting kept where the font has it
        for (const char* tag : {"cvt ", "fpgm", "prep"})
            EXPECT_EQ(tables.count(tag) == 1, !original.fontTable(tag).isEmpty()) << tag;
    }
}

TEST_P(ReportFontSubset, IgnoresGlyphIdsBeyondTheFont) {
    const QRawFont original(GetParam(), 12);
    std::vector<quint32> glyphs = glyphsOf(original, QStringLiteral("Boi"));
    const QByteArray expected = subsetFont(original, glyphs).font;
    const quint32 numGlyphs = u16(original.fontTable("maxp"), 4);
    // Valid ids end at numGlyphs - 1, so the first value is the nearest invalid one. The last two
    // do not fit in 16 bits: cut down, 70000 would become 4464 and could name a real glyph, and
    // adding one to 0xFFFFFFFF in 32 bits would wrap to 0.
    glyphs.insert(glyphs.end(), {numGlyphs, numGlyphs + 1, 70000, 0xFFFFFFFFu});
    // Comparing whole programs byte for byte also requires the subsetter to give the same output
    // for the same glyphs on each run.
    EXPECT_EQ(subsetFont(original, glyphs).font, expected);
}

INSTANTIATE_TEST_SUITE_P(Fonts, ReportFontSubset,
                         ::testing::Values(kLiberation + "LiberationSans-Regular.ttf",
                                           kLiberation + "LiberationSerif-Bold.ttf",
                                           kDejaVu + "DejaVuSans.ttf",
                                           kDejaVu + "DejaVuSansMono.ttf",
                                           kCantarell + "Cantarell-Regular.otf"),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "LiberationSans-Regular.ttf" becomes
                             // "LiberationSansRegular".
                             return QFileInfo(info.param).baseName().remove('-').toStdString();
                         });

TEST(ReportFontSubsetTrueType, CompositeGlyphKeepsItsComponents) {
    const QString path = kDejaVu + "DejaVuSans.ttf";
    const QRawFont original(path, 12);
    for (QChar letter : QStringLiteral("éÇãÕ")) {
        // One letter is requested at a time, so no other request can bring in its base letter or
        // accent. The subsetter has to find those through the composite itself.
        const std::vector<quint32> glyph = glyphsOf(original, QString(letter));
        ASSERT_EQ(glyph.size(), 1u);
        const QRawFont reloaded(subsetFont(original, glyph).font, 12);
        ASSERT_TRUE(reloaded.isValid());
        const QPainterPath outline = reloaded.pathForGlyph(glyph[0]);
        EXPECT_FALSE(outline.isEmpty()) << QString(letter).toStdString();
        EXPECT_TRUE(outline == original.pathForGlyph(glyph[0])) << QString(letter).toStdString();
    }
}

TEST(ReportFontSubsetDamaged, FacesThatCannotBeEmbeddedAreRefused) {
    const Tables valid = readFontFile(readFile(kDejaVu + "DejaVuSans.ttf"));
    // The undamaged tables must work first, so that a refusal below can be put down to the damage.
    ASSERT_FALSE(subsetFont(lookup(valid), {0, 36}).font.isEmpty());
    auto without = [&](std::initializer_list<const char*> tags) {
        Tables tables = valid;
        for (const char* tag : tags) tables.erase(tag);
        return tables;
    };
    // Like the helper above, this edits a fresh copy, so damage never carries over from one case
    // to the next. The tag must exist in the font, because operator[] would otherwise insert an
    // empty table.
    auto edited = [&](const char* tag, const std::function<void(QByteArray&)>& edit) {
        Tables tables = valid;
        edit(tables[tag]);
        return tables;
    };
    const struct {
        const char* name;
        Tables tables;
        const char* message;
    } cases[] = {
        {"no outlines", without({"glyf"}), "The font \"Probe\" has no TrueType or CFF outlines"},
        {"maxp missing", without({"maxp"}), "The font \"Probe\" is damaged"},
        {"no glyphs", edited("maxp", [](QByteArray& t) { t[4] = t[5] = 0; }),
         "The font \"Probe\" is damaged"},
        {"CFF that is not a CFF program",
         [&] {
             // The TrueType outlines are removed so that the bogus CFF table is the only outline
             // source left.
             Tables tables = without({"glyf", "loca"});
             tables["CFF "] = QByteArray(64, '\xff');
             return tables;
         }(),
         "The font \"Probe\" is damaged"},
    };
    for (const auto& c : cases) {
        try {
            subsetFont(lookup(c.tables), {0, 36}, QStringLiteral("Probe"));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Error& error) {
            // Only the start is compared, which leaves room for further detail after it. The name
            // passed to subsetFont must appear in quotes in the message.
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << error.message().toStdString();
        }
    }
    EXPECT_THROW(subsetFont(QRawFont(), {0, 36}), Error);
}

// Damage the subsetter tolerates (it drops what fails its checks) gives a font program that
// loads, never a crash or a read past the tables (the sanitizers watch).
TEST(ReportFontSubsetDamaged, TruncatedTablesGiveAProgramThatLoadsOrAnError) {
    const Tables valid = readFontFile(readFile(kDejaVu + "DejaVuSans.ttf"));
    for (const char* tag : {"glyf", "loca", "hmtx", "head", "hhea", "post", "name", "OS/2"}) {
        // The lengths leave nothing, stop in the middle of a field, or keep only the front of a
        // large table. truncate leaves shorter tables alone, so head, which has 54 bytes, is still
        // intact in the 1000-byte round.
        for (const qsizetype keep : {qsizetype(0), qsizetype(3), qsizetype(1000)}) {
            SCOPED_TRACE(std::string(tag) + " cut to " + std::to_string(keep));
            Tables tables = valid;
            tables[tag].truncate(keep);
            try {
                // A loca table cut to 1000 bytes holds at most 500 offsets, so glyph 1000 falls
                // past its end while 0, 36 and 100 stay inside.
                const FontSubset subset = subsetFont(lookup(tables), {0, 36, 100, 1000});
                EXPECT_FALSE(subset.embedded.isEmpty());
            } catch (const Error& error) {
                EXPECT_TRUE(error.message().contains(QStringLiteral("damaged")) ||
                            error.message().contains(QStringLiteral("no TrueType or CFF")))
                    << error.message().toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace report::pdf
