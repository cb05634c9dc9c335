// Glyph ids and advances of one font face from its design metrics (font units, no hinting, no
// kerning): the one source the layout's text widths, the screen's glyph positions and the PDF's
// glyph widths share, so that a text measured to fit its box ends where every device puts it.
// A character the face lacks is its glyph 0 on every device (no fallback to another face).
#pragma once

#include <QRawFont>
#include <array>
#include <memory>

namespace report {

class GlyphAdvances {
public:
    struct Glyph {
        quint32 id = 0;
        double em = -1;  // advance in ems; negative: not looked up yet
    };

    // `face` at any size.
    explicit GlyphAdvances(const QRawFont& face);

    // The glyph of a UTF-16 code unit, cached.
    const Glyph& operator()(char16_t c) {
        auto& block = blocks_[c >> 8];
        if (block && (*block)[c & 0xff].em >= 0) return (*block)[c & 0xff];
        return cache(c);
    }
    // The glyph of any code point, not cached (a surrogate pair is one character).
    Glyph lookUp(char32_t codePoint) const;

    // The face sized to its units per em: its metrics come in font units.
    const QRawFont& face() const { return face_; }
    double unitsPerEm() const { return unitsPerEm_; }

private:
    const Glyph& cache(char16_t c);

    QRawFont face_;
    double unitsPerEm_;
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> blocks_;
};

}  // namespace report
