/*
 * Measures text in millimetres, one character at a time. Every public call first finds or builds
 * the entry of its font, which keeps the metrics, the glyph advances and the widths measured so
 * far. Widths are sums of single advances in em, scaled by the size of an em, and clipping and
 * wrapping add up the same numbers, so they agree with the plain width. Measuring fills the
 * entries, so even a width query changes the object's state.
 */
#include "text_metrics.h"

#include "report/units.h"

namespace report {
namespace {
// Cancels out in lineHeight(), which divides pixels at this resolution by pixels per millimetre.
constexpr int kReferenceDpi = 1200;
}

// The family is deep-copied: a QFont may end up in Qt's process-wide font cache, which must not
// point at string literals of a plug-in that can be unloaded.
QFont toQFont(const FontSpec& spec) {
    QFont font(QString(spec.family.constData(), spec.family.size()));
    // QFont does not accept a size of zero or less, so such a spec is given 1 pt.
    font.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 1.0);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Widths are summed character by character; pair adjustments would make drawn text differ from
    // its measured width.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The one-pixel image is there for its resolution: 1200 dpi becomes 47244 dots per metre.
TextMetrics::TextMetrics()
    : device_(1, 1, QImage::Format_ARGB32), pxPerMm_(units::pxPerMm(kReferenceDpi)) {
    const int dotsPerMeter = qRound(units::dotsPerMeter(kReferenceDpi));
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

// The reference stays valid when more fonts are added, because a growing vector moves the owning
// pointers and not the entries. wrap() relies on this: it holds an entry while it calls width().
TextMetrics::Entry& TextMetrics::entry(const FontSpec& font) {
    if (last_ && sameFont(lastSpec_, font)) return *last_;
    for (auto& [spec, e] : entries_) {
        if (sameFont(spec, font)) {
            last_ = e.get();
            lastSpec_ = font;
            return *e;
        }
    }
    auto e = std::make_unique<Entry>();
    e->latin1Widths.fill(-1);
    e->font = toQFont(font);
    e->metrics = std::make_unique<QFontMetricsF>(e->font, &device_);
    e->advances = std::make_unique<GlyphAdvances>(QRawFont::fromFont(e->font));
    // Read from the font and not from the spec, so a size raised to 1 pt counts here too; 10 pt
    // gives about 3.53 mm.
    e->mmPerEm = units::ptToMm(e->font.pointSizeF());
    last_ = e.get();
    lastSpec_ = font;
    entries_.emplace_back(font, std::move(e));
    return *last_;
}

double TextMetrics::charWidth(Entry& e, QStringView text, qsizetype i, qsizetype& length) {
    const QChar c = text[i];
    length = 1;
    if (c.unicode() < e.latin1Widths.size()) {
        double& w = e.latin1Widths[c.unicode()];
        if (w < 0) w = (*e.advances)(c.unicode()).em * e.mmPerEm;
        return w;
    }
    char32_t codePoint = c.unicode();
    // Two matching halves count as one character, as D83D DE00 does for U+1F600; a lone half is
    // measured as a single unit.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
        length = 2;
    }
    auto it = e.otherWidths.find(codePoint);
    if (it != e.otherWidths.end()) return it->second;
    const double w =
        (length == 1 ? (*e.advances)(c.unicode()).em : e.advances->lookUp(codePoint).em) *
        e.mmPerEm;
    e.otherWidths.emplace(codePoint, w);
    return w;
}

double TextMetrics::width(const FontSpec& font, const QString& text) {
    Entry& e = entry(font);
    double w = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        // -1 stands both for a Latin-1 character not yet measured and for one outside the table;
        // charWidth() handles either and sets the length.
        const double known = c < e.latin1Widths.size() ? e.latin1Widths[c] : -1;
        qsizetype length = 1;
        w += known >= 0 ? known : charWidth(e, text, i, length);
        i += length;
    }
    return w;
}

double TextMetrics::lineHeight(const FontSpec& font) {
    return entry(font).metrics->height() / pxPerMm_;
}

QString TextMetrics::clip(const FontSpec& font, const QString& text, double widthMm) {
    Entry& e = entry(font);
    double w = 0;
    for (qsizetype i = 0, length = 1; i < text.size(); i += length) {
        w += charWidth(e, text, i, length);
        // The tolerance absorbs rounding in the sum: three widths of 0.1 add up to slightly more
        // than 0.3 and must still fit 0.3.
        if (w > widthMm + 1e-6) return text.left(i);  // never between the halves of a pair
    }
    return text;
}

QStringList TextMetrics::wrap(const FontSpec& font, const QString& text, double widthMm) {
    Entry& e = entry(font);
    QStringList lines;
    const QString normalized = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& paragraph : normalized.split(u'\n')) {
        QString line;
        double lineWidth = 0;
        // Appends character by character, breaking where a line would overflow (a word longer
        // than the width).
        const auto appendBreakingAnywhere = [&](const QString& chars) {
            for (qsizetype k = 0, length = 1; k < chars.size(); k += length) {
                const double cw = charWidth(e, chars, k, length);
                // Without the test for an empty line, a character wider than the width would leave
                // an empty line before it.
                if (lineWidth + cw > widthMm + 1e-6 && !line.isEmpty()) {
                    lines << line;
                    line.clear();
                    lineWidth = 0;
                }
                line += QStringView(chars).mid(k, length);
                lineWidth += cw;
            }
        };
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        while (i < n) {
            // next word with its leading spaces
            qsizetype j = i;
            while (j < n && paragraph[j].isSpace()) ++j;
            while (j < n && !paragraph[j].isSpace()) ++j;
            const QString word = paragraph.mid(i, j - i);
            const double wordWidth = width(font, word);
            // With characters 1 mm wide and a width of 5, "aa bb cc" takes "aa" (2) and " bb" (5);
            // " cc" would make 8, so "cc" starts the next line.
            if (lineWidth + wordWidth <= widthMm + 1e-6) {
                line += word;
                lineWidth += wordWidth;
            } else if (!line.isEmpty()) {
                lines << line;
                line.clear();
                lineWidth = 0;
                // the word starts the next line without its leading spaces
                appendBreakingAnywhere(word.trimmed());
            } else {
                // On an empty line the leading spaces stay, which keeps a paragraph's indentation.
                appendBreakingAnywhere(word);
            }
            i = j;
        }
        // Runs for an empty paragraph too, so blank lines survive and empty text gives one empty
        // line.
        lines << line;
    }
    return lines;
}

}  // namespace report
