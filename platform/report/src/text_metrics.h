// Text measurement in millimetres for the generator: widths, line height, word wrapping and
// clipping. Widths come from the glyph advances the screen and the PDF use too (see
// glyph_advances.h); the line height is measured on a high-resolution reference device, so
// results do not depend on a screen.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <array>
#include <memory>
#include <unordered_map>

#include "glyph_advances.h"
#include "report/layout.h"

namespace report {

QFont toQFont(const FontSpec& spec);

// Equality of font specs, trying the family's shared text before comparing its characters.
inline bool sameFont(const FontSpec& a, const FontSpec& b) {
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline &&
           ((a.family.constData() == b.family.constData() && a.family.size() == b.family.size()) ||
            a.family == b.family);
}

class TextMetrics {
public:
    TextMetrics();
    double width(const FontSpec& font, const QString& text);
    double lineHeight(const FontSpec& font);
    // Longest prefix of `text` that fits `widthMm`.
    QString clip(const FontSpec& font, const QString& text, double widthMm);
    // Lines of `text` wrapped at word boundaries to `widthMm`; a word wider than the line is
    // broken between characters. Line breaks in the text are kept.
    QStringList wrap(const FontSpec& font, const QString& text, double widthMm);

private:
    struct Entry {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        std::unique_ptr<GlyphAdvances> advances;
        double mmPerEm = 0;
        std::array<double, 256> latin1Widths;              // negative: not measured yet
        std::unordered_map<char32_t, double> otherWidths;  // by code point
    };
    Entry& entry(const FontSpec& font);
    // Width of the character at i: one code unit, or a surrogate pair measured as one
    // character (length 2).
    double charWidth(Entry& e, QStringView text, qsizetype i, qsizetype& length);

    QImage device_;
    std::vector<std::pair<FontSpec, std::unique_ptr<Entry>>> entries_;
    Entry* last_ = nullptr;
    FontSpec lastSpec_;
    double pxPerMm_;
};

}  // namespace report
