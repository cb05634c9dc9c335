/*
 * Turns the report's fonts into fonts embedded in the PDF. font() resolves a spec to a face that
 * specs can share, glyph() gives a character's code and width and records its use in that face,
 * and writeFonts() writes a subset program and the font dictionaries from those records. It has to
 * run after the last glyph() call, because a glyph recorded later would not be in the subset. One
 * face can yield two resources, a single-byte WinAnsi font and a two-byte Type0 font, which share
 * one embedded program.
 */
#include "pdf/font_registry.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "glyph_advances.h"
#include "pdf/deflate.h"
#include "pdf/font_subset.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_number.h"
#include "text_metrics.h"

namespace report::pdf {
namespace {

// Reads outside the table give 0, so a missing or truncated table acts like one filled with zeros.
quint16 u16(const QByteArray& table, int offset) {
    if (offset < 0 || offset + 2 > table.size()) return 0;
    return qFromBigEndian<quint16>(table.constData() + offset);
}

qint16 s16(const QByteArray& table, int offset) {
    return static_cast<qint16>(u16(table, offset));
}

// The PostScript name (name id 6) of a font, reduced to the characters a PDF name keeps as they
// are; the family and style when the font has none.
QByteArray postScriptName(const QRawFont& raw) {
    const QByteArray name = raw.fontTable("name");
    QByteArray found;
    const int count = u16(name, 2), strings = u16(name, 4);
    for (int i = 0; i < count && found.isEmpty(); ++i) {
        // The table starts with a 6-byte header and has 12 bytes per record, so record 2 begins at
        // byte 30.
        const int record = 6 + 12 * i;
        const int platform = u16(name, record), id = u16(name, record + 6);
        const int length = u16(name, record + 8), offset = strings + u16(name, record + 10);
        if (id != 6 || offset + length > name.size()) continue;
        if (platform == 3 || platform == 0) {
            // These platforms store big-endian UTF-16; keeping the low seven bits of each unit is
            // enough for an ASCII name, 0x0041 giving A.
            for (int k = 0; k + 1 < length; k += 2) found += char(u16(name, offset + k) & 0x7f);
        } else if (platform == 1) {
            found = name.mid(offset, length);
        }
    }
    if (found.isEmpty()) found = (raw.familyName() + u'-' + raw.styleName()).toLatin1();
    QByteArray clean;
    for (char c : found)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')
            clean += c;
    return clean.isEmpty() ? QByteArray("Font") : clean;
}

// Six capital letters that tag a subset, derived from the face and its glyph set.
std::string subsetTag(const QByteArray& name, const std::vector<quint32>& glyphs) {
    quint64 hash = 1469598103934665603ull;  // FNV-1a
    auto mix = [&hash](quint64 v) {
        hash ^= v;
        hash *= 1099511628211ull;
    };
    for (char c : name) mix(static_cast<unsigned char>(c));
    for (quint32 g : glyphs) mix(g);
    std::string tag;
    // Takes base-26 digits, the lowest first: a hash of 27 would give B, B and then four times A.
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// A ToUnicode CMap: each two-byte code to its character.
void appendToUnicode(std::string& out, const std::vector<std::pair<quint32, char16_t>>& map) {
    out +=
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n"
        "<0000><FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50.
    for (size_t start = 0; start < map.size(); start += 100) {
        const size_t end = std::min(map.size(), start + 100);
        appendInt(out, end - start);
        out += " beginbfchar\n";
        for (size_t i = start; i < end; ++i) {
            out += '<';
            appendHex4(out, map[i].first);
            out += "><";
            appendHex4(out, map[i].second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
}

void appendRef(std::string& out, int object) {
    appendInt(out, static_cast<unsigned>(object));
    out += " 0 R";
}

// The one-byte code of a character in WinAnsiEncoding; 0 for none. The no-break space and the
// soft hyphen are left out: the encoding names them "space" and "hyphen", which a viewer would
// look up as other characters.
int winAnsiCode(char16_t c) {
    // These characters have their own value as code. The others come from the table, such as
    // 0x20ac with code 0x80; it must stay sorted by character for the binary search.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa1 && c <= 0xff && c != 0xad)) return c;
    static constexpr std::pair<char16_t, int> kUpperHalf[] = {
        {0x0152, 0x8c}, {0x0153, 0x9c}, {0x0160, 0x8a}, {0x0161, 0x9a}, {0x0178, 0x9f},
        {0x017d, 0x8e}, {0x017e, 0x9e}, {0x0192, 0x83}, {0x02c6, 0x88}, {0x02dc, 0x98},
        {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201a, 0x82},
        {0x201c, 0x93}, {0x201d, 0x94}, {0x201e, 0x84}, {0x2020, 0x86}, {0x2021, 0x87},
        {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8b}, {0x203a, 0x9b},
        {0x20ac, 0x80}, {0x2122, 0x99}};
    const auto* found = std::lower_bound(std::begin(kUpperHalf), std::end(kUpperHalf), c,
                                         [](const auto& e, char16_t v) { return e.first < v; });
    return found != std::end(kUpperHalf) && found->first == c ? found->second : 0;
}

}  // namespace

// One font face together with what the pages have used of it. The glyphs blocks answer repeated
// requests, while the lists for the Type0 font and the arrays for the simple font are the record
// from which writeFonts() builds the subset and the dictionaries.
struct FontRegistry::Face {
    QRawFont raw;  // sized to its units per em: metrics come in font units
    QString key;
    Outlines outlines = Outlines::None;
    double unitsPerEm = 1000;
    std::unique_ptr<GlyphAdvances> advances;
    // by character, then single byte (0) or glyph id (1)
    std::array<std::unique_ptr<std::array<std::array<Glyph, 2>, 256>>, 256> glyphs;
    // The Type0 font: glyphs in first-use order, with the first character of each.
    std::vector<quint32> used;
    // Runs parallel to used, as widths does: unicodes[i] and widths[i] belong to the glyph
    // used[i].
    std::vector<char16_t> unicodes;
    std::vector<qint64> widths;
    std::unordered_map<quint32, int> ordinal;  // glyph id -> index in `used`
    int resource = -1;                         // made on first use
    // The WinAnsi simple font, by code: the character, its glyph and width (-1: unused).
    std::array<char16_t, 256> simpleCharacters{};
    std::array<quint32, 256> simpleGlyphs{};
    // Unused is -1 and not 0 because a character in use may have a width of 0.
    std::array<qint64, 256> simpleWidths = [] {
        std::array<qint64, 256> unused;
        unused.fill(-1);
        return unused;
    }();
    int simpleResource = -1;  // made on first use
};

FontRegistry::FontRegistry(PdfFile& file, const std::vector<FontSpec>& specs)
    : file_(file), specs_(specs), fonts_(specs.size()) {}

FontRegistry::~FontRegistry() = default;

// Size and underlining are not part of the key, so 10 and 12 point text of the same style share
// one face and hence one embedded subset. The result is an index into faces_, which only grows, so
// it stays valid.
int FontRegistry::faceFor(const QRawFont& raw) {
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' +
                        QString::number(raw.weight()) + u'\n' + QString::number(raw.style());
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i]->key == key) return static_cast<int>(i);
    auto face = std::make_unique<Face>();
    face->raw = raw;
    face->key = key;
    face->unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
    face->raw.setPixelSize(face->unitsPerEm);
    face->advances = std::make_unique<GlyphAdvances>(raw);
    face->outlines = outlinesOf([&raw](const char* tag) { return raw.fontTable(tag); });
    if (face->outlines == Outlines::None)
        throw Error(QStringLiteral("The font \"%1\" has no TrueType or CFF outlines to embed")
                        .arg(raw.familyName()));
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size()) - 1;
}

// Resolves a spec on its first request, so a font that is not asked for is neither loaded nor
// embedded.
const FontRegistry::Font& FontRegistry::font(int spec) {
    if (spec < 0 || static_cast<size_t>(spec) >= fonts_.size())
        throw Error(
            QStringLiteral("A text refers to font %1, which the report does not have").arg(spec));
    std::unique_ptr<Font>& slot = fonts_[spec];
    if (slot) return *slot;
    const FontSpec& s = specs_[spec];
    QFont qfont = toQFont(s);
    const QRawFont raw = QRawFont::fromFont(qfont);
    if (!raw.isValid())
        throw Error(
            QStringLiteral("The font \"%1\" cannot be embedded in a PDF file").arg(s.family));
    slot = std::make_unique<Font>();
    slot->face = faceFor(raw);
    const Face& face = *faces_[slot->face];
    // the size as the page stream prints it (three decimals), so that placement and glyph
    // advances use the same number
    slot->size = std::max(0.001, std::round((s.pointSize > 0 ? s.pointSize : 1.0) * 1000) / 1000);
    // Converts font units to the text's size: an ascent of 1900 in a face of 2048 units per em is
    // about 9.28 at size 10.
    const double scale = slot->size / face.unitsPerEm;
    slot->ascent = face.raw.ascent() * scale;
    slot->underline = s.underline;
    slot->underlineOffset = face.raw.underlinePosition() * scale;
    slot->underlineThickness = std::max(0.1, face.raw.lineThickness() * scale);
    return *slot;
}

// Has to be true before glyph() is asked for a single-byte code. lookUp() throws when the code or
// the glyph is missing, but it does not test the outlines itself, and writeSimple() declares the
// font as TrueType, which a CFF face is not.
bool FontRegistry::hasSingleByteCode(int face, char16_t c) {
    Face& f = *faces_[face];
    // A simple TrueType font reaches its glyphs through the program's character map; a
    // character the face lacks keeps glyph 0 in the Type0 font.
    return f.outlines == Outlines::TrueType && winAnsiCode(c) != 0 && (*f.advances)(c).id != 0;
}

// The fast path for characters seen before: U+2013 is entry 0x13 of block 0x20. lookUp() sets
// resource last, so an entry with a resource is complete, and one left unfinished by an exception
// is looked up again. Blocks do not move once allocated, so the returned reference stays valid
// while the registry lives.
const FontRegistry::Glyph& FontRegistry::glyph(int face, char16_t c, bool singleByte) {
    const auto& block = faces_[face]->glyphs[c >> 8];
    if (block) {
        const Glyph& g = (*block)[c & 0xff][singleByte ? 0 : 1];
        if (g.resource >= 0) return g;
    }
    return lookUp(face, c, singleByte);
}

const FontRegistry::Glyph& FontRegistry::lookUp(int faceIndex, char16_t c, bool singleByte) {
    Face& face = *faces_[faceIndex];
    auto& block = face.glyphs[c >> 8];
    if (!block) block = std::make_unique<std::array<std::array<Glyph, 2>, 256>>();
    Glyph& g = (*block)[c & 0xff][singleByte ? 0 : 1];
    const GlyphAdvances::Glyph& found = (*face.advances)(c);
    const quint32 id = found.id;
    // Widths are whole millionths of an em: 0.5561 becomes 556100, which the width arrays later
    // give as 556.1 thousandths.
    const qint64 width = std::llround(found.em * 1e6);
    if (singleByte) {
        const int code = winAnsiCode(c);
        if (code == 0 || id == 0)
            throw Error(QStringLiteral("Character U+%1 has no single-byte code in the PDF font")
                            .arg(static_cast<int>(c), 4, 16, QLatin1Char('0')));
        // Recorded by code, for the width array of writeSimple() and for the glyphs and characters
        // that writeFonts() puts in the subset.
        face.simpleCharacters[code] = c;
        face.simpleGlyphs[code] = id;
        face.simpleWidths[code] = width;
        g.code = static_cast<quint32>(code);
        g.width = width;
        g.singleByte = true;
        g.resource = resourceFor(faceIndex, face.simpleResource);
        return g;
    }
    // Several characters can share a glyph, as the space and the no-break space do in many fonts.
    // The glyph is listed once, and the first character that used it is the one ToUnicode maps it
    // to.
    auto [it, isNew] = face.ordinal.try_emplace(id, static_cast<int>(face.used.size()));
    if (isNew) {
        face.used.push_back(id);
        face.unicodes.push_back(c);
        face.widths.push_back(width);
    }
    g.width = face.widths[it->second];
    g.code = id;
    g.resource = resourceFor(faceIndex, face.resource);
    return g;
}

// slot is the face's own field for one of its two fonts, so the number is assigned on first use
// and returned unchanged afterwards. It is also the number in the resource name: index 2 is /F2.
// The object number is reserved here, so that appendResources() can refer to a font whose object
// is written later.
int FontRegistry::resourceFor(int face, int& slot) {
    if (slot < 0) {
        slot = static_cast<int>(resources_.size());
        resources_.push_back({face, file_.reserve()});
    }
    return slot;
}

void FontRegistry::appendResources(std::string& out) const {
    for (size_t i = 0; i < resources_.size(); ++i) {
        out += "/F";
        appendInt(out, i);
        out += ' ';
        appendRef(out, resources_[i].object);
    }
}

void FontRegistry::writeFonts(Deflater& deflater) {
    for (const auto& face : faces_) {
        std::vector<quint32> glyphs = face->used;
        // Only the single-byte font needs its characters: it reaches glyphs through the program's
        // character map, the Type0 font by glyph id.
        std::vector<char16_t> characters;
        for (int code = 0; code < 256; ++code) {
            if (face->simpleWidths[code] < 0) continue;
            glyphs.push_back(face->simpleGlyphs[code]);
            characters.push_back(face->simpleCharacters[code]);
        }
        // A face can be resolved without a glyph ever being taken from it; it then has no resource
        // to write.
        if (glyphs.empty()) continue;
        // A glyph used through both fonts, or through two codes, is in the list more than once.
        // Sorting also makes the tag independent of the order in which glyphs were first used.
        std::sort(glyphs.begin(), glyphs.end());
        glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
        const QByteArray program = subsetFont(face->raw, glyphs, characters).embedded;
        const QByteArray psName = postScriptName(face->raw);
        const std::string baseFont = subsetTag(psName, glyphs) + '+' + psName.toStdString();

        const int fontFile = file_.reserve();
        std::string compressed;
        deflater.compress(std::string_view(program.constData(), program.size()), compressed);
        std::string dict;
        if (face->outlines == Outlines::TrueType) {
            // A TrueType program states its length before compression; a CFF program is marked by
            // its subtype instead.
            dict = "/Length1 ";
            appendInt(dict, static_cast<std::uint64_t>(program.size()));
        } else {
            dict = "/Subtype/CIDFontType0C";
        }
        file_.writeStream(fontFile, dict, compressed, true);
        if (face->simpleResource >= 0) writeSimple(*face, baseFont, fontFile);
        if (face->resource >= 0) writeType0(*face, baseFont, fontFile, deflater);
    }
}

// Each of a face's two fonts gets a descriptor of its own because their flags differ, while both
// descriptors point to the same font program.
int FontRegistry::writeDescriptor(const Face& face, const std::string& baseFont, int fontFile,
                                  bool simple) {
    const double toPdf = 1000.0 / face.unitsPerEm;
    const QByteArray head = face.raw.fontTable("head"), post = face.raw.fontTable("post");
    // The angle is a 16.16 fixed-point number whose fraction is added even to a negative whole
    // part: -12 and 32768 give -11.5.
    const double italicAngle = s16(post, 4) + u16(post, 6) / 65536.0;
    // The fixed-pitch field takes four bytes from offset 12, so a shorter table counts as
    // proportional.
    const bool fixedPitch = post.size() >= 16 && qFromBigEndian<quint32>(post.constData() + 12);
    const bool italic = italicAngle != 0 || face.raw.style() != QFont::StyleNormal;
    // Nonsymbolic (32) lets a simple font's codes go through its encoding; a CIDFont's glyphs
    // are reached by id, which the symbolic flag (4) says.
    std::string d = "<</Type/FontDescriptor/FontName/" + baseFont + "/Flags ";
    // The flags add up: a fixed-pitch italic simple font gets 1 + 32 + 64 = 97.
    appendInt(d, (fixedPitch ? 1 : 0) | (simple ? 32 : 4) | (italic ? 64 : 0));
    d += "/FontBBox[";
    for (int offset : {36, 38, 40, 42}) {
        // These offsets hold xMin, yMin, xMax and yMax, scaled to thousandths of an em: 1024 of
        // 2048 units becomes 500.
        appendNumber(d, s16(head, offset) * toPdf, 0);
        d += offset == 42 ? "]" : " ";
    }
    d += "/ItalicAngle ";
    appendNumber(d, italicAngle, 2);
    d += "/Ascent ";
    appendNumber(d, face.raw.ascent() * toPdf, 0);
    d += "/Descent ";
    // Qt gives the descent as a positive distance below the baseline, where PDF expects a negative
    // coordinate.
    appendNumber(d, -face.raw.descent() * toPdf, 0);
    d += "/CapHeight ";
    appendNumber(d, face.raw.capHeight() * toPdf, 0);
    d += face.raw.weight() >= QFont::Bold ? "/StemV 120" : "/StemV 80";
    d += face.outlines == Outlines::TrueType ? "/FontFile2 " : "/FontFile3 ";
    appendRef(d, fontFile);
    d += ">>";
    const int descriptor = file_.reserve();
    file_.writeObject(descriptor, d);
    return descriptor;
}

void FontRegistry::writeSimple(const Face& face, const std::string& baseFont, int fontFile) {
    // The start values are reversed so that the first code in use replaces both. There is at least
    // one, since simpleResource is set only after lookUp() has recorded a width.
    int first = 255, last = 0;
    for (int code = 0; code < 256; ++code) {
        if (face.simpleWidths[code] < 0) continue;
        first = std::min(first, code);
        last = std::max(last, code);
    }
    const int descriptor = writeDescriptor(face, baseFont, fontFile, true);
    std::string f = "<</Type/Font/Subtype/TrueType/BaseFont/" + baseFont + "/FirstChar ";
    appendInt(f, static_cast<unsigned>(first));
    f += "/LastChar ";
    appendInt(f, static_cast<unsigned>(last));
    f += "/Widths[";
    for (int code = first; code <= last; ++code) {
        if (code > first) f += ' ';
        // The array needs an entry for every code from first to last, so the -1 of an unused one
        // is written as 0: with 65 and 67 in use, 66 gets width 0.
        appendNumber(f, std::max<qint64>(0, face.simpleWidths[code]) / 1000.0, 3);
    }
    f += "]/Encoding/WinAnsiEncoding/FontDescriptor ";
    appendRef(f, descriptor);
    f += ">>";
    file_.writeObject(resources_[face.simpleResource].object, f);
}

void FontRegistry::writeType0(const Face& face, const std::string& baseFont, int fontFile,
                              Deflater& deflater) {
    const bool trueType = face.outlines == Outlines::TrueType;
    const int descriptor = writeDescriptor(face, baseFont, fontFile, false);
    const int cidFont = file_.reserve(), toUnicode = file_.reserve();

    // widths by glyph id, consecutive ids sharing one list
    std::vector<std::pair<quint32, qint64>> widths;
    for (size_t i = 0; i < face.used.size(); ++i) widths.emplace_back(face.used[i], face.widths[i]);
    // Sorts by glyph id, which brings consecutive ids next to each other whatever the order of
    // first use.
    std::sort(widths.begin(), widths.end());
    // Codes are glyph ids: a TrueType CIDFont says so with an identity map; a CFF program that
    // is not CID-keyed is addressed by glyph id anyway.
    std::string c = std::string("<</Type/Font/Subtype/") +
                    (trueType ? "CIDFontType2" : "CIDFontType0") + "/BaseFont/" + baseFont +
                    "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                    "/FontDescriptor ";
    appendRef(c, descriptor);
    if (trueType) c += "/CIDToGIDMap/Identity";
    c += "/W[";
    for (size_t i = 0; i < widths.size(); ++i) {
        // A gap in the ids closes the current list and starts another: ids 3, 4 and 7 give the
        // form 3[a b]7[c].
        if (i == 0 || widths[i].first != widths[i - 1].first + 1) {
            if (i) c += "]";
            appendInt(c, widths[i].first);
            c += '[';
        } else {
            c += ' ';
        }
        appendNumber(c, widths[i].second / 1000.0, 3);
    }
    // The first bracket closes the last list, which exists because a face gets its Type0 resource
    // only after a glyph was added to used.
    c += "]]>>";
    file_.writeObject(cidFont, c);

    std::vector<std::pair<quint32, char16_t>> map;
    for (size_t i = 0; i < face.used.size(); ++i) map.emplace_back(face.used[i], face.unicodes[i]);
    std::sort(map.begin(), map.end());
    std::string cmap, compressed;
    appendToUnicode(cmap, map);
    deflater.compress(cmap, compressed);
    file_.writeStream(toUnicode, {}, compressed, true);

    // Identity-H takes each two-byte code as the CID itself, so the glyph id that lookUp() returns
    // as the code selects the glyph directly.
    std::string type0 =
        "<</Type/Font/Subtype/Type0/BaseFont/" + baseFont + "/Encoding/Identity-H/DescendantFonts[";
    appendRef(type0, cidFont);
    type0 += "]/ToUnicode ";
    appendRef(type0, toUnicode);
    type0 += ">>";
    file_.writeObject(resources_[face.resource].object, type0);
}

}  // namespace report::pdf
