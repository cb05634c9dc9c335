// Font programs for embedding in PDF files: HarfBuzz's subsetter over the tables of a face,
// glyph ids kept, so that page streams can address glyphs by their ids in the original font.
#pragma once

#include <QByteArray>
#include <QRawFont>
#include <functional>
#include <vector>

namespace report::pdf {

// Returns the raw bytes of the table named by a four-character tag, empty when absent.
using FontTableLookup = std::function<QByteArray(const char* tag)>;

enum class Outlines {
    None,      // neither kind below: cannot be embedded
    TrueType,  // 'glyf' table; embedded whole as FontFile2
    Cff,       // 'CFF ' table; embedded as its bare CFF program in FontFile3 /CIDFontType0C
};

Outlines outlinesOf(const FontTableLookup& tables);

struct FontSubset {
    Outlines outlines = Outlines::None;
    QByteArray font;      // the subset as an OpenType font file
    QByteArray embedded;  // what the PDF embeds: `font` (TrueType) or its 'CFF ' table
};

// A subset holding only `glyphs` (plus glyph 0 and every glyph a kept one is composed of), at
// their original ids; dropped ids stay as empty glyphs, widths must come from the original font.
// Only the tables a PDF font program needs are kept: no layout tables, no glyph names, and a
// 'cmap' only for `characters` (none when empty), which a simple font's single-byte codes are
// looked up through. Glyph ids beyond the font's glyph count are ignored. Throws report::Error
// when the face has no outlines the subsetter knows or its tables are refused as damaged.
FontSubset subsetFont(const QRawFont& font, const std::vector<quint32>& glyphs,
                      const std::vector<char16_t>& characters = {});

// The same over tables supplied by `tables`; lets damaged tables be fed in. `name` names the
// font in error messages.
FontSubset subsetFont(const FontTableLookup& tables, const std::vector<quint32>& glyphs,
                      const QString& name = QString(),
                      const std::vector<char16_t>& characters = {});

}  // namespace report::pdf
