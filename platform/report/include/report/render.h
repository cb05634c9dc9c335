// Paints a document's pages with a QPainter: the viewer (screen, thumbnails, page pictures) and
// the printer paint through PageRenderer. The PDF writer does not: it writes its content streams
// itself (pdf/page_content.cpp). Both walk a page's items the same way (src/page_walk.h).
#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <memory>
#include <unordered_map>
#include <vector>

#include "report/document.h"

namespace report {

class GlyphAdvances;

class PageRenderer {
public:
    // `device` is the painter's device; fonts are sized for its logical resolution.
    PageRenderer(const Document& document, const QPaintDevice& device);
    ~PageRenderer();

    // Paints page `index` (0-based) with its top-left corner at `originPx`, `pxPerMm` device
    // pixels per millimetre. Page tokens use the document's page count as known right now.
    void paint(QPainter& painter, int index, QPointF originPx, double pxPerMm);
    void paint(QPainter& painter, const Page& page, int index, QPointF originPx, double pxPerMm);

private:
    // Glyph index and advance (device pixels) of a character in one font.
    struct Glyph {
        quint32 index;
        qreal advance;
    };
    struct FontCache {
        double pxPerMm = 0;
        std::vector<QFont> fonts;
        std::vector<QRawFont> rawFonts;
        std::vector<std::unique_ptr<GlyphAdvances>> advances;
        std::vector<std::unordered_map<char16_t, Glyph>> glyphs;
    };
    // Texts of one font and colour waiting to be drawn as one glyph run.
    struct Batch {
        int font;
        QRgb color;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    struct Underline {
        QRectF rect;  // device pixels
        QRgb color;
    };
    void prepareFonts(double pxPerMm);
    const Glyph& glyph(int font, QChar c);
    void addText(const TextItem& text, const QString& resolved, const QRectF& boxPx);
    void flush(QPainter& painter);

    const Document& document_;
    const QPaintDevice& device_;
    FontCache cache_;
    std::vector<Batch> batches_;
    std::vector<Underline> underlines_;
};

}  // namespace report
