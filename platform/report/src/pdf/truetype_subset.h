#pragma once

// TrueType font subsetting for embedding fonts in PDF files.

#include <QByteArray>
#include <QRawFont>
#include <functional>
#include <vector>

namespace report::pdf {

// A TrueType font program holding only `glyphs` of `font` (plus glyph 0 and every
// component of a composite glyph), glyph ids unchanged, tables checksummed. Empty when
// the font has no TrueType outlines ('glyf' table), e.g. a CFF-flavoured OpenType font.
// Glyph ids beyond the font's glyph count are ignored. Glyphs after the highest kept id are
// left out of the program; the other dropped ones have no outline and a zero advance, so
// widths must come from the original font. No 'cmap' and no glyph names: the program is
// addressed by glyph id. Throws report::Error when the font's tables are malformed
// (truncated, offsets out of range, composite loops).
QByteArray subsetTrueType(const QRawFont& font, const std::vector<quint32>& glyphs);

// Returns the raw bytes of the table named by a four-character tag, empty when absent.
using FontTableLookup = std::function<QByteArray(const char* tag)>;

// The same subsetting over tables supplied by `tables`; lets damaged tables be fed in.
QByteArray subsetTrueType(const FontTableLookup& tables, const std::vector<quint32>& glyphs);

}  // namespace report::pdf
