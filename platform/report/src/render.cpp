#include "report/render.h"

#include "text_metrics.h"

namespace report {

PageRenderer::PageRenderer(const Document& document, const QPaintDevice& device)
    : document_(document), device_(device) {}

// A font of p points is p * 25.4 / 72 mm high; on this device that is p * pxPerMm * 25.4 / dpi
// "device points".
void PageRenderer::prepareFonts(double pxPerMm) {
    if (cache_.pxPerMm == pxPerMm && cache_.fonts.size() == document_.fonts().size()) return;
    cache_.pxPerMm = pxPerMm;
    cache_.fonts.clear();
    cache_.metrics.clear();
    const double scale = pxPerMm * 25.4 / device_.logicalDpiY();
    for (const FontSpec& spec : document_.fonts()) {
        QFont font = toQFont(spec);
        font.setPointSizeF(std::max(0.01, spec.pointSize * scale));
        cache_.metrics.push_back(std::make_unique<QFontMetricsF>(font, &device_));
        cache_.fonts.push_back(std::move(font));
    }
}

void PageRenderer::paint(QPainter& painter, int index, QPointF originPx, double pxPerMm) {
    paint(painter, document_.page(index), index, originPx, pxPerMm);
}

void PageRenderer::paint(QPainter& painter, const Page& page, int index, QPointF originPx,
                         double pxPerMm) {
    prepareFonts(pxPerMm);
    auto toPx = [&](QPointF mm) { return originPx + mm * pxPerMm; };
    auto rectPx = [&](const QRectF& mm) { return QRectF(toPx(mm.topLeft()), mm.size() * pxPerMm); };
    int currentFont = -1;
    QRgb currentColor = 0;
    bool penSet = false;
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            if (t->font != currentFont) {
                painter.setFont(cache_.fonts[t->font]);
                currentFont = t->font;
            }
            if (!penSet || t->color != currentColor) {
                painter.setPen(QColor::fromRgba(t->color));
                currentColor = t->color;
                penSet = true;
            }
            const QString text = t->pageTokens
                                     ? resolvePageTokens(t->text, index + 1, document_.pageCount(),
                                                         document_.complete())
                                     : t->text;
            const QFontMetricsF& fm = *cache_.metrics[t->font];
            const QRectF box = rectPx(t->box);
            double x = box.left();
            if (t->align != HAlign::Left) {
                const double w = fm.horizontalAdvance(text);
                x = t->align == HAlign::Right ? box.right() - w
                                              : box.left() + (box.width() - w) / 2;
            }
            painter.drawText(QPointF(x, box.top() + fm.ascent()), text);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            QPen pen(QColor::fromRgba(l->color));
            pen.setWidthF(std::max(1.0, l->widthMm * pxPerMm));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(toPx(l->from), toPx(l->to));
            penSet = false;
        } else if (const auto* s = std::get_if<ShapeItem>(&item)) {
            if (s->penWidthMm > 0) {
                QPen pen(QColor::fromRgba(s->pen));
                pen.setWidthF(std::max(1.0, s->penWidthMm * pxPerMm));
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
            } else {
                painter.setPen(Qt::NoPen);
            }
            painter.setBrush(qAlpha(s->brush) ? QBrush(QColor::fromRgba(s->brush)) : QBrush());
            const QRectF box = rectPx(s->box);
            switch (s->shape) {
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
            penSet = false;
        } else if (const auto* i = std::get_if<ImageItem>(&item)) {
            painter.drawImage(rectPx(i->box), document_.images()[i->image]);
        }
    }
}

}  // namespace report
