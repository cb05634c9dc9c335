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
        const int record = 6 + 12 * i;
        const int platform = u16(name, record), id = u16(name, record + 6);
        const int length = u16(name, record + 8), offset = strings + u16(name, record + 10);
        if (id != 6 || offset + length > name.size()) continue;
        if (platform == 3 || platform == 0) {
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

}  // namespace

struct FontRegistry::Face {
    QRawFont raw;  // sized to its units per em: metrics come in font units
    QString key;
    Outlines outlines = Outlines::None;
    double unitsPerEm = 1000;
    std::unique_ptr<GlyphAdvances> advances;
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> glyphs;  // by character
    // glyphs in first-use order, with the first character of each
    std::vector<quint32> used;
    std::vector<char16_t> unicodes;
    std::vector<qint64> widths;
    std::unordered_map<quint32, int> ordinal;  // glyph id -> index in `used`
    int resource = -1;                         // made on first use
};

FontRegistry::FontRegistry(PdfFile& file, const std::vector<FontSpec>& specs)
    : file_(file), specs_(specs), fonts_(specs.size()) {}

FontRegistry::~FontRegistry() = default;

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
    const double scale = slot->size / face.unitsPerEm;
    slot->ascent = face.raw.ascent() * scale;
    slot->underline = s.underline;
    slot->underlineOffset = face.raw.underlinePosition() * scale;
    slot->underlineThickness = std::max(0.1, face.raw.lineThickness() * scale);
    return *slot;
}

const FontRegistry::Glyph& FontRegistry::glyph(int face, char16_t c) {
    Face& f = *faces_[face];
    auto& block = f.glyphs[c >> 8];
    if (block) {
        const Glyph& g = (*block)[c & 0xff];
        if (g.resource >= 0) return g;
    }
    return lookUp(face, c);
}

const FontRegistry::Glyph& FontRegistry::lookUp(int faceIndex, char16_t c) {
    Face& face = *faces_[faceIndex];
    auto& block = face.glyphs[c >> 8];
    if (!block) block = std::make_unique<std::array<Glyph, 256>>();
    Glyph& g = (*block)[c & 0xff];
    const GlyphAdvances::Glyph& found = (*face.advances)(c);
    const quint32 id = found.id;
    auto [it, isNew] = face.ordinal.try_emplace(id, static_cast<int>(face.used.size()));
    if (isNew) {
        face.used.push_back(id);
        face.unicodes.push_back(c);
        face.widths.push_back(std::llround(found.em * 1e6));
    }
    g.width = face.widths[it->second];
    if (face.resource < 0) {
        face.resource = static_cast<int>(resources_.size());
        resources_.push_back({faceIndex, file_.reserve()});
    }
    g.code = id;
    g.resource = face.resource;
    return g;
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
    for (auto& face : faces_) {
        if (face->used.empty()) continue;
        writeType0(*face, deflater);
    }
}

void FontRegistry::writeType0(Face& face, Deflater& deflater) {
    std::vector<quint32> sorted = face.used;
    std::sort(sorted.begin(), sorted.end());
    const QByteArray program = subsetFont(face.raw, sorted).embedded;
    const bool trueType = face.outlines == Outlines::TrueType;
    const QByteArray psName = postScriptName(face.raw);
    const std::string baseFont = subsetTag(psName, sorted) + '+' + psName.toStdString();
    const double toPdf = 1000.0 / face.unitsPerEm;
    const QByteArray head = face.raw.fontTable("head"), post = face.raw.fontTable("post");

    const int fontFile = file_.reserve(), descriptor = file_.reserve(), cidFont = file_.reserve(),
              toUnicode = file_.reserve();
    std::string compressed;
    deflater.compress(std::string_view(program.constData(), program.size()), compressed);
    std::string dict;
    if (trueType) {
        dict = "/Length1 ";
        appendInt(dict, static_cast<std::uint64_t>(program.size()));
    } else {
        dict = "/Subtype/CIDFontType0C";
    }
    file_.writeStream(fontFile, dict, compressed, true);

    const double italicAngle = s16(post, 4) + u16(post, 6) / 65536.0;
    const bool fixedPitch = post.size() >= 16 && qFromBigEndian<quint32>(post.constData() + 12);
    const bool italic = italicAngle != 0 || face.raw.style() != QFont::StyleNormal;
    std::string d = "<</Type/FontDescriptor/FontName/" + baseFont + "/Flags ";
    appendInt(d, (fixedPitch ? 1 : 0) | 4 | (italic ? 64 : 0));
    d += "/FontBBox[";
    for (int offset : {36, 38, 40, 42}) {
        appendNumber(d, s16(head, offset) * toPdf, 0);
        d += offset == 42 ? "]" : " ";
    }
    d += "/ItalicAngle ";
    appendNumber(d, italicAngle, 2);
    d += "/Ascent ";
    appendNumber(d, face.raw.ascent() * toPdf, 0);
    d += "/Descent ";
    appendNumber(d, -face.raw.descent() * toPdf, 0);
    d += "/CapHeight ";
    appendNumber(d, face.raw.capHeight() * toPdf, 0);
    d += face.raw.weight() >= QFont::Bold ? "/StemV 120" : "/StemV 80";
    d += trueType ? "/FontFile2 " : "/FontFile3 ";
    appendRef(d, fontFile);
    d += ">>";
    file_.writeObject(descriptor, d);

    // widths by glyph id, consecutive ids sharing one list
    std::vector<std::pair<quint32, qint64>> widths;
    for (size_t i = 0; i < face.used.size(); ++i) widths.emplace_back(face.used[i], face.widths[i]);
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
        if (i == 0 || widths[i].first != widths[i - 1].first + 1) {
            if (i) c += "]";
            appendInt(c, widths[i].first);
            c += '[';
        } else {
            c += ' ';
        }
        appendNumber(c, widths[i].second / 1000.0, 3);
    }
    c += "]]>>";
    file_.writeObject(cidFont, c);

    std::vector<std::pair<quint32, char16_t>> map;
    for (size_t i = 0; i < face.used.size(); ++i) map.emplace_back(face.used[i], face.unicodes[i]);
    std::sort(map.begin(), map.end());
    std::string cmap;
    appendToUnicode(cmap, map);
    deflater.compress(cmap, compressed);
    file_.writeStream(toUnicode, {}, compressed, true);

    std::string type0 =
        "<</Type/Font/Subtype/Type0/BaseFont/" + baseFont + "/Encoding/Identity-H/DescendantFonts[";
    appendRef(type0, cidFont);
    type0 += "]/ToUnicode ";
    appendRef(type0, toUnicode);
    type0 += ">>";
    file_.writeObject(resources_[face.resource].object, type0);
}

}  // namespace report::pdf
