/*
 * Resolves characters to glyph ids and advances measured in ems, and keeps the answers for single
 * UTF-16 units in blocks of 256 that are allocated when first needed.
 */
#include "glyph_advances.h"

namespace report {

GlyphAdvances::GlyphAdvances(const QRawFont& face)
    : face_(face), unitsPerEm_(face.unitsPerEm() > 0 ? face.unitsPerEm() : 1000) {
    // At this pixel size one pixel is one font unit, so dividing by unitsPerEm_ gives ems: 1024 of
    // 2048 is 0.5.
    face_.setPixelSize(unitsPerEm_);
}

GlyphAdvances::Glyph GlyphAdvances::lookUp(char32_t codePoint) const {
    QChar chars[2];
    int length = 1;
    if (QChar::requiresSurrogates(codePoint)) {
        chars[0] = QChar(QChar::highSurrogate(codePoint));
        chars[1] = QChar(QChar::lowSurrogate(codePoint));
        length = 2;
    } else {
        chars[0] = QChar(static_cast<char16_t>(codePoint));
    }
    quint32 ids[2] = {0, 0};
    int count = 2;
    if (!face_.glyphIndexesForChars(chars, length, ids, &count) || count < 1) ids[0] = 0;
    QPointF advance;
    face_.advancesForGlyphIndexes(ids, &advance, 1, QRawFont::UseDesignMetrics);
    return {ids[0], advance.x() / unitsPerEm_};
}

const GlyphAdvances::Glyph& GlyphAdvances::cache(char16_t c) {
    auto& block = blocks_[c >> 8];
    if (!block) block = std::make_unique<std::array<Glyph, 256>>();
    return (*block)[c & 0xff] = lookUp(c);
}

}  // namespace report
