/*
 * Draws one page of a document on a QPainter, turning millimetres into device pixels. paint
 * readies the font cache for the scale, then walkPage hands the page's items to a local sink.
 * Lines, shapes and images are painted at once, while texts pass through addText into batches_ and
 * underlines_, which flush draws and empties. prepareFonts has to run first, because addText and
 * flush look fonts up in the cache by number.
 */
#include "report/render.h"

#include <QGlyphRun>
#include <algorithm>

#include "glyph_advances.h"
#include "page_walk.h"
#include "report/units.h"
#include "text_metrics.h"

namespace report {

PageRenderer::PageRenderer(const Document& document, const QPaintDevice& device)
    : document_(document), device_(device) {}

PageRenderer::~PageRenderer() = default;

// A font of p points is ptToMm(p) mm high; on this device that is p * pxPerMm / pxPerMm(dpi)
// "device points".
void PageRenderer::prepareFonts(double pxPerMm) {
    // Pages painted at one scale share the cache; another scale or a changed number of fonts
    // rebuilds it whole.
    if (cache_.pxPerMm == pxPerMm && cache_.fonts.size() == document_.fonts().size()) return;
    cache_ = FontCache();
    cache_.pxPerMm = pxPerMm;
    // If the device has 4 px per mm and the page is painted at 8, scale is 2 and a 10 point font
    // is set at 20 points.
    const double scale = pxPerMm / units::pxPerMm(device_.logicalDpiY());
    for (const FontSpec& spec : document_.fonts()) {
        QFont font = toQFont(spec);
        // Qt refuses a point size of zero or less, so tiny scales stop at 0.01.
        font.setPointSizeF(std::max(0.01, spec.pointSize * scale));
        // the raw font is sized in device pixels: points at the device's resolution
        cache_.rawFonts.push_back(QRawFont::fromFont(font));
        cache_.rawFonts.back().setPixelSize(
            units::ptToPx(font.pointSizeF(), device_.logicalDpiY()));
        // The cache's vectors grow together, one entry per font, so a text's font number indexes
        // all of them.
        cache_.advances.push_back(std::make_unique<GlyphAdvances>(cache_.rawFonts.back()));
        cache_.fonts.push_back(std::move(font));
        cache_.glyphs.emplace_back();
    }
}

const PageRenderer::Glyph& PageRenderer::glyph(int font, QChar c) {
    auto& map = cache_.glyphs[font];
    auto it = map.find(c.unicode());
    if (it != map.end()) return it->second;
    // Looked up once per font and UTF-16 unit, then served from the map. The advance is stored
    // relative to the font size: 0.5 em at 20 px gives 10 px.
    const GlyphAdvances::Glyph& g = (*cache_.advances[font])(c.unicode());
    return map.emplace(c.unicode(), Glyph{g.id, g.em * cache_.rawFonts[font].pixelSize()})
        .first->second;
}

void PageRenderer::addText(const TextItem& text, const QString& resolved, const QRectF& boxPx) {
    const bool underline = cache_.fonts[text.font].underline();
    double width = 0;
    // Measuring is skipped for left-aligned text without underline, where nothing depends on the
    // width.
    if (text.align != HAlign::Left || underline)
        for (QChar c : resolved) width += glyph(text.font, c).advance;
    // For a box from 100 to 200 px and a text 40 px wide, x is 100, 160 or 130 for left, right and
    // centre. A centred text wider than its box sticks out equally on both sides.
    double x = text.align == HAlign::Left    ? boxPx.left()
               : text.align == HAlign::Right ? boxPx.right() - width
                                             : boxPx.left() + (boxPx.width() - width) / 2;
    // Glyph positions lie on the baseline, so the box top is moved down by the font's ascent.
    const double baseline = boxPx.top() + cache_.rawFonts[text.font].ascent();
    Batch* batch = nullptr;
    for (Batch& b : batches_)
        if (b.font == text.font && b.color == text.color) batch = &b;
    if (!batch) batch = &batches_.emplace_back(Batch{text.font, text.color, {}, {}});
    if (underline) {
        const QRawFont& raw = cache_.rawFonts[text.font];
        // At least one pixel, or underlines would fade out at small scales.
        const double thickness = std::max(1.0, raw.lineThickness());
        underlines_.push_back(
            {QRectF(x, baseline + raw.underlinePosition(), width, thickness), text.color});
    }
    for (QChar c : resolved) {
        const Glyph& g = glyph(text.font, c);
        batch->indexes.append(g.index);
        batch->positions.append(QPointF(x, baseline));
        x += g.advance;
    }
}

void PageRenderer::flush(QPainter& painter) {
    for (Batch& b : batches_) {
        if (b.indexes.isEmpty()) continue;
        QGlyphRun run;
        run.setRawFont(cache_.rawFonts[b.font]);
        run.setGlyphIndexes(b.indexes);
        run.setPositions(b.positions);
        painter.setPen(QColor::fromRgba(b.color));
        // The positions are already absolute device pixels, hence the zero origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    batches_.clear();
    // Underlines are drawn per text: a glyph run's own underline would span every text in it.
    for (const Underline& u : underlines_) painter.fillRect(u.rect, QColor::fromRgba(u.color));
    underlines_.clear();
}

void PageRenderer::paint(QPainter& painter, int index, QPointF originPx, double pxPerMm) {
    paint(painter, document_.page(index), index, originPx, pxPerMm);
}

// Texts are collected into one glyph run per font and colour; the walk (page_walk.h) draws them
// before anything that could cover them (fills, images) and at the end of the page.
void PageRenderer::paint(QPainter& painter, const Page& page, int index, QPointF originPx,
                         double pxPerMm) {
    prepareFonts(pxPerMm);
    // Anything still collected would otherwise be drawn on this page at another page's positions.
    batches_.clear();
    underlines_.clear();
    // A local class has the member function's access, so it may call addText and flush.
    struct Sink {
        PageRenderer& renderer;
        QPainter& painter;
        int index;
        QPointF originPx;
        double pxPerMm;

        QPointF toPx(QPointF mm) const { return originPx + mm * pxPerMm; }
        QRectF rectPx(const QRectF& mm) const {
            return QRectF(toPx(mm.topLeft()), mm.size() * pxPerMm);
        }
        void text(const TextItem& t) {
            const Document& document = renderer.document_;
            // index counts from 0, so the first page resolves as 1. Tokens are resolved at each
            // painting, with the page count the document has by then.
            renderer.addText(t,
                             t.pageTokens
                                 ? resolvePageTokens(t.text, index + 1, document.pageCount(),
                                                     document.complete())
                                 : t.text,
                             rectPx(t.box));
        }
        void line(const LineItem& l) {
            QPen pen(QColor::fromRgba(l.color));
            // A 0.1 mm line at 4 px per mm would be 0.4 px wide; it is drawn at 1.
            pen.setWidthF(std::max(1.0, l.widthMm * pxPerMm));
            // Qt's default square cap would lengthen the line by half its width at both ends.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(toPx(l.from), toPx(l.to));
        }
        void shape(const ShapeItem& s) {
            if (s.penWidthMm > 0) {
                QPen pen(QColor::fromRgba(s.pen));
                pen.setWidthF(std::max(1.0, s.penWidthMm * pxPerMm));
                // Keeps the corners of thick frames sharp, where Qt's default join would bevel
                // them.
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            // A fully transparent brush colour means no fill; a default QBrush paints nothing.
            painter.setBrush(qAlpha(s.brush) ? QBrush(QColor::fromRgba(s.brush)) : QBrush());
            const QRectF box = rectPx(s.box);
            switch (s.shape) {
                case ShapeType::Rectangle:
                    painter.drawRect(box);
                    break;
                case ShapeType::RoundRect:
                    painter.drawRoundedRect(box, 2 * pxPerMm, 2 * pxPerMm);
                    break;
                case ShapeType::Ellipse:
                    painter.drawEllipse(box);
                    break;
            }
            painter.setBrush(QBrush());
        }
        void image(const ImageItem& i) {
            painter.drawImage(rectPx(i.box), renderer.document_.images()[i.image]);
        }
        void flushTexts() { renderer.flush(painter); }
    } sink{*this, painter, index, originPx, pxPerMm};
    walkPage(page, sink);
}

}  // namespace report
