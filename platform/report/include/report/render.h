// One painting entry for every device: the viewer, the printer and the PDF writer all paint a
// document's pages through PageRenderer.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <memory>
#include <vector>

#include "report/document.h"

namespace report {

class PageRenderer {
public:
    // `device` is the painter's device; fonts are sized for its logical resolution.
    PageRenderer(const Document& document, const QPaintDevice& device);

    // Paints page `index` (0-based) with its top-left corner at `originPx`, `pxPerMm` device
    // pixels per millimetre. Page tokens use the document's page count as known right now.
    void paint(QPainter& painter, int index, QPointF originPx, double pxPerMm);
    void paint(QPainter& painter, const Page& page, int index, QPointF originPx, double pxPerMm);

private:
    struct FontCache {
        double pxPerMm = 0;
        std::vector<QFont> fonts;
        std::vector<std::unique_ptr<QFontMetricsF>> metrics;
    };
    void prepareFonts(double pxPerMm);

    const Document& document_;
    const QPaintDevice& device_;
    FontCache cache_;
};

}  // namespace report
