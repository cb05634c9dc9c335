// The fonts of a PDF being written, per distinct face of the document's FontSpecs (specs
// differing only in size or underline share it). Glyphs are looked up per character as pages
// are written, and the glyphs used are remembered; at the end each face's program is embedded
// once, as a subset (TrueType or CFF), and serves up to two PDF fonts:
// - for a TrueType face, a simple font in WinAnsiEncoding: every character that encoding has
//   is one byte in the page stream, as the report's "ANSI font encoding" setting asks, for
//   every text whose characters are all in that encoding;
// - a Type0 font, Identity-H with glyph ids as two-byte codes and a ToUnicode map so that text
//   can be extracted, for every other text (and every text of a CFF face).
#pragma once

#include <QRawFont>
#include <QStringView>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "report/layout.h"

namespace report::pdf {

class PdfFile;
class Deflater;

class FontRegistry {
public:
    // How one character is shown: `code` in PDF font resource `resource`, `width` in
    // thousandths of the font's W units (1/1000 em), i.e. millionths of an em.
    struct Glyph {
        quint32 code = 0;
        int resource = -1;  // -1: not looked up yet
        qint64 width = 0;
        bool singleByte = false;  // `code` is one byte (WinAnsi), else two (glyph id)
    };
    // A document font: its face and what the page writer needs of it, sizes in points.
    struct Font {
        int face = 0;
        double size = 0;
        double ascent = 0;           // baseline below the box top
        double underlineOffset = 0;  // below the baseline
        double underlineThickness = 0;
        bool underline = false;
    };

    FontRegistry(PdfFile& file, const std::vector<FontSpec>& specs);
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    const Font& font(int spec);  // spec: index into Document::fonts()
    // Whether `c` can be written as one WinAnsi byte of the face's simple font. A text is
    // written in that font only when all its characters can: mixing fonts within a text would
    // lose its spaces to text extraction.
    bool hasSingleByteCode(int face, char16_t c);
    // `c` as a single byte (hasSingleByteCode must hold) or as a two-byte glyph id.
    const Glyph& glyph(int face, char16_t c, bool singleByte);

    // Writes every used face's objects (each font dictionary was numbered on first use).
    void writeFonts(Deflater& deflater);
    // "/F0 12 0 R/F1 ..." for a Resources /Font dictionary.
    void appendResources(std::string& out) const;

private:
    struct Face;
    struct Resource {
        int face;
        int object;
    };
    int faceFor(const QRawFont& raw);
    const Glyph& lookUp(int face, char16_t c, bool singleByte);
    int resourceFor(int face, int& slot);
    int writeDescriptor(const Face& face, const std::string& baseFont, int fontFile, bool simple);
    void writeSimple(const Face& face, const std::string& baseFont, int fontFile);
    void writeType0(const Face& face, const std::string& baseFont, int fontFile,
                    Deflater& deflater);

    PdfFile& file_;
    const std::vector<FontSpec>& specs_;
    std::vector<std::unique_ptr<Font>> fonts_;  // by spec, made on first use
    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<Resource> resources_;
};

}  // namespace report::pdf
