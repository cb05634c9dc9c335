// Private widgets of the page viewer: the scrolled page and the thumbnail strip.
#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <optional>

#include "report/document.h"

namespace report {

class PageViewer;

// Paints the viewer's current page, centred when narrower than the view.
class PageArea : public QAbstractScrollArea {
public:
    explicit PageArea(PageViewer& viewer);
    void relayout();  // after a change of page, zoom or document
    double pxPerMm() const;
    QSize pageSizePx() const;

    QColor background;
    QColor pageColor;
    int spacing = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    PageViewer& viewer_;
    std::optional<std::pair<int, Page>> cached_;  // decoded page (index, content)
    const Document* cachedFor_ = nullptr;
};

// A column of small page pictures; a click shows that page.
class ThumbnailStrip : public QAbstractScrollArea {
public:
    explicit ThumbnailStrip(PageViewer& viewer);
    void pagesChanged();
    void reset();
    void ensureVisible(int pageNo);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int itemHeight() const;
    void updateRange();

    PageViewer& viewer_;
    QCache<int, QImage> cache_{200};
};

}  // namespace report
