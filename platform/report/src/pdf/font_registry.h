// The fonts of a PDF being written: one PDF font per distinct face of the document's FontSpecs
// (specs differing only in size or underline share it). Glyphs are looked up per character as
// pages are written, and the glyphs used are remembered; at the end each face is written as a
// Type0 font over an embedded subset of its program (TrueType or CFF), Identity-H with glyph ids
// as two-byte codes, and a ToUnicode map so that text can be extracted.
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
    const Glyph& glyph(int face, char16_t c);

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
    const Glyph& lookUp(int face, char16_t c);
    void writeType0(Face& face, Deflater& deflater);

    PdfFile& file_;
    const std::vector<FontSpec>& specs_;
    std::vector<std::unique_ptr<Font>> fonts_;  // by spec, made on first use
    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<Resource> resources_;
};

}  // namespace report::pdf
