/*
 * Shows a document page by page beside a strip of thumbnails, and can generate that document while
 * showing it. The viewer owns the document, the current page number (from 1, or 0 when none is
 * shown) and the zoom; the two scroll areas read them through a reference and paint from them.
 * Page changes go through one function, which clamps the number, lays out the page area and
 * signals the change. Generation runs inside the calling function and handles events now and then,
 * so the user can cancel it, or even destroy the viewer, before it returns.
 */
#include "report/viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

#include "page_area.h"
#include "report/generator.h"
#include "report/interruption.h"
#include "report/print.h"
#include "report/render.h"
#include "report/units.h"

namespace report {

namespace {
constexpr int kThumbnailWidth = 110;
constexpr int kThumbnailPad = 8;
constexpr int kThumbnailCaption = 14;

// The horizontal resolution serves both directions, so pages keep their proportions. 96 dpi gives
// about 3.78 pixels per millimetre.
double screenPxPerMm(const QWidget& widget) {
    return units::pxPerMm(widget.logicalDpiX());
}
}  // namespace

// Shared with the generation's callbacks, so they notice when the viewer is gone.
struct PageViewer::GenerationState {
    // Also set when a run ends, so that generating() turns false however generate() is left.
    bool cancelled = false;
    // Once false, the callbacks and generate() must not touch the viewer's members any more.
    bool alive = true;
};

// --- PageArea ------------------------------------------------------------------------------

PageArea::PageArea(PageViewer& viewer)
    : QAbstractScrollArea(&viewer),
      background(viewer.palette().color(QPalette::Dark)),
      pageColor(viewer.palette().color(QPalette::Base)),
      viewer_(viewer) {
    setFocusPolicy(Qt::StrongFocus);
}

// The fitting modes divide the viewport, less a margin on both sides, by the page size in
// millimetres: 1000 pixels with a spacing of 10 and a 210 mm page give 980 / 210 = 4.67. The floor
// of 0.05 keeps the scale positive when the view is smaller than its margins. Percentage mode
// ignores the viewport: 150 at 96 dpi gives 5.67.
double PageArea::pxPerMm() const {
    const Document* doc = viewer_.document_.get();
    if (!doc) return screenPxPerMm(*this);
    const double real = screenPxPerMm(*this);
    const QSize view = viewport()->size();
    switch (viewer_.zoom_) {
        case PageViewer::Zoom::PageWidth:
            return std::max(0.05, (view.width() - 2.0 * spacing) / doc->pageWidth());
        case PageViewer::Zoom::WholePage:
            return std::max(0.05, std::min((view.width() - 2.0 * spacing) / doc->pageWidth(),
                                           (view.height() - 2.0 * spacing) / doc->pageHeight()));
        case PageViewer::Zoom::Percentage:
            break;
    }
    return real * viewer_.percentage_ / 100.0;
}

QSize PageArea::pageSizePx() const {
    const Document* doc = viewer_.document_.get();
    if (!doc) return QSize();
    const double s = pxPerMm();
    return QSize(qRound(doc->pageWidth() * s), qRound(doc->pageHeight() * s));
}

// Must follow each change of document, zoom, spacing or viewport size, since paintEvent() places
// the page by the scroll values. A page 800 pixels high with a spacing of 10 in a view of 600
// scrolls from 0 to 220. Without a document the page size is empty and both ranges collapse to 0.
void PageArea::relayout() {
    const QSize page = pageSizePx();
    const QSize view = viewport()->size();
    const int fullWidth = page.isEmpty() ? 0 : page.width() + 2 * spacing;
    const int fullHeight = page.isEmpty() ? 0 : page.height() + 2 * spacing;
    horizontalScrollBar()->setRange(0, std::max(0, fullWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, view.width() / 20));
    verticalScrollBar()->setRange(0, std::max(0, fullHeight - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, view.height() / 20));
    viewport()->update();
}

void PageArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PageArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // These keys turn pages instead of scrolling; at either end showPage() clamps the number
        // and the page stays.
        case Qt::Key_PageDown:
            viewer_.nextPage();
            return;
        case Qt::Key_PageUp:
            viewer_.priorPage();
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

void PageArea::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background);
    const Document* doc = viewer_.document_.get();
    const int index = viewer_.page_ - 1;
    // Page 0 gives index -1, so with no current page just the background is painted.
    if (!doc || index < 0 || index >= doc->pageCount()) return;
    if (cachedFor_ != doc || !cached_ || cached_->first != index) {
        cached_.emplace(index, doc->page(index));
        cachedFor_ = doc;
    }
    const QSize page = pageSizePx();
    // A page that fits with its margins is centred; a wider one starts at the left margin and
    // moves with the scroll bar. In a view of 1000, a page of 600 starts at 200. Vertically the
    // page is not centred.
    const int x = page.width() + 2 * spacing < viewport()->width()
                      ? (viewport()->width() - page.width()) / 2
                      : spacing - horizontalScrollBar()->value();
    const int y = spacing - verticalScrollBar()->value();
    const QRect pageRect(QPoint(x, y), page);
    // The shadow goes first, so that the page covers all of it but the right and bottom edges.
    painter.fillRect(pageRect.translated(3, 3), QColor(0, 0, 0, 80));
    painter.fillRect(pageRect, pageColor);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps items that reach beyond the page from being drawn on the background.
    painter.setClipRect(pageRect);
    PageRenderer renderer(*doc, *viewport());
    renderer.paint(painter, cached_->second, index, pageRect.topLeft(), pxPerMm());
}

// --- ThumbnailStrip ------------------------------------------------------------------------

ThumbnailStrip::ThumbnailStrip(PageViewer& viewer) : QAbstractScrollArea(&viewer), viewer_(viewer) {
    // Room for the scroll bar is part of the fixed width, so the bar does not cut into the
    // pictures when it appears.
    setFixedWidth(kThumbnailWidth + 2 * kThumbnailPad + verticalScrollBar()->sizeHint().width());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Clicking a thumbnail leaves the keyboard with the page area.
    setFocusPolicy(Qt::NoFocus);
}

// Range, painting, scrolling and hit testing all count in this height, so they stay in step. For a
// ratio of 1.414 it is 156 + 14 + 8 = 178 pixels.
int ThumbnailStrip::itemHeight() const {
    const Document* doc = viewer_.document_.get();
    const double ratio = doc ? doc->pageHeight() / doc->pageWidth() : 1.414;
    return qRound(kThumbnailWidth * ratio) + kThumbnailCaption + kThumbnailPad;
}

void ThumbnailStrip::updateRange() {
    // The extra pad is the gap above the first picture, as paintEvent() draws each picture one pad
    // below the top of its item.
    const int total = viewer_.pageCount() * itemHeight() + kThumbnailPad;
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(itemHeight() / 4);
}

void ThumbnailStrip::pagesChanged() {
    updateRange();
    viewport()->update();
}

// Pictures are cached by page index alone, so a new document must clear them or it would show the
// old one's pages. pagesChanged() keeps them, as added pages leave the earlier indexes alone.
void ThumbnailStrip::reset() {
    cache_.clear();
    pagesChanged();
}

// Scrolls no further than needed. With items of 178 and a view of 600 at position 0, page 4 spans
// 534 to 712, so the bar moves to 112. The repaint is needed even without scrolling, because the
// highlighted frame moves.
void ThumbnailStrip::ensureVisible(int pageNo) {
    const int top = (pageNo - 1) * itemHeight();
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + itemHeight() > bar->value() + viewport()->height())
        bar->setValue(top + itemHeight() - viewport()->height());
    viewport()->update();
}

void ThumbnailStrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateRange();
}

void ThumbnailStrip::mousePressEvent(QMouseEvent* event) {
    // A click at y = 200 with the strip unscrolled gives 200 / 178 + 1 = page 2. Clicks below the
    // last item give a number past the count and are ignored.
    const int pageNo =
        (event->position().toPoint().y() + verticalScrollBar()->value()) / itemHeight() + 1;
    if (pageNo >= 1 && pageNo <= viewer_.pageCount()) viewer_.gotoPage(pageNo);
}

void ThumbnailStrip::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const Document* doc = viewer_.document_.get();
    if (!doc || doc->pageCount() == 0) return;
    const int h = itemHeight();
    // Just the items in view are visited, so a long document renders its thumbnails as they are
    // scrolled to.
    const int first = verticalScrollBar()->value() / h;
    const int last =
        std::min(doc->pageCount() - 1, (verticalScrollBar()->value() + viewport()->height()) / h);
    for (int index = first; index <= last; ++index) {
        const int y = index * h - verticalScrollBar()->value() + kThumbnailPad;
        QImage* image = cache_.object(index);
        if (!image) {
            const double s = static_cast<double>(kThumbnailWidth) / doc->pageWidth();
            auto* picture =
                new QImage(kThumbnailWidth, qRound(doc->pageHeight() * s), QImage::Format_RGB32);
            // A new QImage has undefined pixels, so it is filled before drawing.
            picture->fill(Qt::white);
            QPainter p(picture);
            p.setRenderHint(QPainter::Antialiasing);
            PageRenderer(*doc, *picture).paint(p, index, QPointF(0, 0), s);
            p.end();
            // The cache takes ownership here. A picture it has dropped is rendered again the next
            // time its item is painted.
            cache_.insert(index, picture);
            image = picture;
        }
        const QRect target(kThumbnailPad, y, image->width(), image->height());
        painter.drawImage(target.topLeft(), *image);
        painter.setPen(index + 1 == viewer_.absolutePageNo()
                           ? QPen(palette().color(QPalette::Highlight), 3)
                           : QPen(Qt::gray));
        // drawRect() with a thin pen reaches one pixel past the rectangle's width and height,
        // hence the adjustment.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(kThumbnailPad, target.bottom(), kThumbnailWidth, kThumbnailCaption),
                         Qt::AlignCenter, QString::number(index + 1));
    }
}

// --- PageViewer ----------------------------------------------------------------------------

PageViewer::PageViewer(QWidget* parent)
    : QWidget(parent), area_(new PageArea(*this)), thumbnails_(new ThumbnailStrip(*this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(thumbnails_);
    layout->addWidget(area_, 1);
    // Giving the viewer focus passes it to the page area, which handles the page keys.
    setFocusProxy(area_);
}

// The viewer can be destroyed by an event handled inside generate(). That call holds its own
// reference to the state and learns from these flags that it must stop and leave the viewer alone.
PageViewer::~PageViewer() {
    if (generation_) {
        generation_->cancelled = true;
        generation_->alive = false;
    }
}

void PageViewer::setReport(Report* report) {
    report_ = report;
    if (report) {
        const PreviewAids& aids = report->settings.previewAids;
        setThumbnailsVisible(aids.thumbnailsEnabled && aids.thumbnailsVisible);
    }
}

// Turns false as soon as cancellation is asked for, which can be before generate() has returned.
bool PageViewer::generating() const {
    return generation_ && !generation_->cancelled;
}

void PageViewer::cancelGeneration() {
    if (generation_) generation_->cancelled = true;
}

// Runs in the calling thread and returns when the generator does. Throws without a report and
// returns false when a run is already going on; otherwise the result is the generator's own, or
// false if the viewer was destroyed meanwhile.
bool PageViewer::generate() {
    if (!report_) throw Error(QStringLiteral("The viewer has no report to generate"));
    if (generating()) return false;
    auto state = std::make_shared<GenerationState>();
    generation_ = state;
    // This second reference keeps the document alive for the generator, even if an event handled
    // meanwhile replaces the viewer's document or destroys the viewer.
    std::shared_ptr<Document> doc(makeDocument(*report_));
    setDocument(doc);
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    GenerationObserver observer;
    observer.cancelled = [state] { return state->cancelled || interruptionRequested(); };
    observer.pageAdded = [this, state, &sinceEvents](const Document& d) {
        if (!state->alive) return;
        const bool firstPage = d.pageCount() == 1;
        if (firstPage) showPage(1);
        // The first page appears at once; after that the status, the strip and the events are
        // served at most about every 100 ms, so a fast run is not slowed down by each page.
        if (firstPage || sinceEvents.elapsed() > 100) {
            setStatus(QStringLiteral("Gerando página %1...").arg(d.pageCount()));
            pagesChanged();
            // repaint() draws immediately, whereas update() would wait for the event loop.
            if (firstPage) area_->viewport()->repaint();
            // Any handler may run here, including one that destroys the viewer, so nothing after
            // this call may use its members.
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
    };
    // A destructor does this so that an exception from the generator also ends the run; otherwise
    // generating() would stay true and block the next one.
    struct Done {
        std::shared_ptr<GenerationState> state;
        ~Done() { state->cancelled = true; }
    } done{state};
    const bool completed = report::generate(*report_, *doc, observer);
    // Has to come before the first use of a member.
    if (!state->alive) return false;
    generation_.reset();
    pagesChanged();
    if (page_ == 0 && doc->pageCount() > 0) showPage(1);
    setStatus(doc->pageCount() ? QStringLiteral("Página %1 de %2").arg(page_).arg(doc->pageCount())
                               : QString());
    area_->viewport()->update();
    // Sent after a cancelled run too, but not when the generator throws or the viewer is gone.
    emit generationFinished();
    return completed;
}

void PageViewer::setDocument(std::shared_ptr<Document> document) {
    document_ = std::move(document);
    // Zero makes showPage(1) see a change, so pageChanged() is emitted even when the previous
    // document was also on page 1.
    page_ = 0;
    thumbnails_->reset();
    if (document_ && document_->pageCount() > 0) {
        showPage(1);
        if (document_->complete())
            setStatus(QStringLiteral("Página 1 de %1").arg(document_->pageCount()));
    } else {
        // showPage() does nothing without pages, so the empty case lays out and signals by itself.
        area_->relayout();
        emit pageChanged();
    }
}

void PageViewer::openArchive(const QString& path) {
    // The archive is opened before anything is replaced, so if that throws, the current document
    // stays.
    setDocument(std::shared_ptr<Document>(Document::openArchive(path)));
}

int PageViewer::pageCount() const {
    return document_ ? document_->pageCount() : 0;
}

// All navigation ends here, so callers need not check their numbers: of 12 pages, 0 becomes 1 and
// 13 becomes 12. The signal is sent last, when the page and layout are already up to date, and not
// for the page already shown.
void PageViewer::showPage(int pageNo) {
    const int count = pageCount();
    if (count == 0) return;
    pageNo = std::clamp(pageNo, 1, count);
    const bool changed = pageNo != page_;
    page_ = pageNo;
    area_->relayout();
    if (thumbnails_->isVisible()) thumbnails_->ensureVisible(page_);
    // While the document is incomplete, the progress text set by generate() stays.
    if (document_->complete()) setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(count));
    if (changed) emit pageChanged();
}

void PageViewer::firstPage() {
    showPage(1);
}
void PageViewer::priorPage() {
    showPage(page_ - 1);
}
void PageViewer::nextPage() {
    showPage(page_ + 1);
}
void PageViewer::lastPage() {
    showPage(pageCount());
}
void PageViewer::gotoPage(int pageNo) {
    showPage(pageNo);
}

void PageViewer::setStatus(const QString& status) {
    // Listeners are told of real changes alone, so repeated calls with the same text cost nothing.
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

void PageViewer::pagesChanged() {
    thumbnails_->pagesChanged();
}

void PageViewer::setZoomSetting(Zoom zoom) {
    zoom_ = zoom;
    area_->relayout();
}

void PageViewer::setZoomPercentage(int percent) {
    // Choosing a percentage also leaves the fitting modes; the limits are 1 and 1000.
    percentage_ = std::clamp(percent, 1, 1000);
    zoom_ = Zoom::Percentage;
    area_->relayout();
}

// 1.0 means 100 percent. In the fitting modes this is the scale that results from the current
// viewport.
double PageViewer::scale() const {
    return area_->pxPerMm() / screenPxPerMm(*area_);
}

bool PageViewer::print() {
    if (!document_) return false;
    // Printing gets a copy of the settings, so the report keeps its own. Without a report, as with
    // an opened archive, defaults apply and the dialog is asked for.
    ReportSettings settings = report_ ? report_->settings : ReportSettings();
    return printDocument(*document_, settings, !report_ || settings.showPrintDialog);
}

QScrollBar* PageViewer::verticalScrollBar() const {
    return area_->verticalScrollBar();
}
QScrollBar* PageViewer::horizontalScrollBar() const {
    return area_->horizontalScrollBar();
}
int PageViewer::verticalPosition() const {
    return area_->verticalScrollBar()->value();
}
void PageViewer::setVerticalPosition(int position) {
    area_->verticalScrollBar()->setValue(position);
}
// Adding the view's height back to the maximum gives the full height of page and margins, 220 +
// 600 = 820 in the case above; when everything fits, it is just the view's height.
int PageViewer::verticalRange() const {
    return area_->verticalScrollBar()->maximum() + area_->viewport()->height();
}
int PageViewer::verticalLineIncrement() const {
    return area_->verticalScrollBar()->singleStep();
}
int PageViewer::visibleHeight() const {
    return area_->viewport()->height();
}
int PageViewer::horizontalPosition() const {
    return area_->horizontalScrollBar()->value();
}
void PageViewer::setHorizontalPosition(int position) {
    area_->horizontalScrollBar()->setValue(position);
}
int PageViewer::horizontalRange() const {
    return area_->horizontalScrollBar()->maximum() + area_->viewport()->width();
}
int PageViewer::horizontalLineIncrement() const {
    return area_->horizontalScrollBar()->singleStep();
}
int PageViewer::visibleWidth() const {
    return area_->viewport()->width();
}

void PageViewer::setThumbnailsVisible(bool visible) {
    thumbnails_->setVisible(visible);
}
bool PageViewer::thumbnailsVisible() const {
    // isVisible() would also be false while the window itself is not shown; isHidden() tells
    // whether the strip was switched off.
    return !thumbnails_->isHidden();
}
void PageViewer::setBackgroundColor(const QColor& color) {
    area_->background = color;
    area_->viewport()->update();
}
void PageViewer::setPageColor(const QColor& color) {
    area_->pageColor = color;
    area_->viewport()->update();
}
void PageViewer::setPageSpacing(int pixels) {
    // The spacing enters both the fitted scale and the scroll ranges, so a new layout is needed
    // and not just a repaint.
    area_->spacing = std::max(0, pixels);
    area_->relayout();
}

// Independent of the current page and zoom: a scale of 1.0 at 96 dpi turns a 210 x 297 mm page
// into 794 x 1123 pixels. A page number out of range gives a null image.
QImage PageViewer::renderPage(int pageNo, double scale) const {
    if (!document_ || pageNo < 1 || pageNo > document_->pageCount()) return QImage();
    const double pxPerMm = scale * screenPxPerMm(*area_);
    QImage image(qRound(document_->pageWidth() * pxPerMm),
                 qRound(document_->pageHeight() * pxPerMm), QImage::Format_RGB32);
    // The image states the screen's resolution whatever the scale; enlargement comes from the
    // pixels per millimetre passed to the renderer.
    image.setDotsPerMeterX(qRound(units::dotsPerMeter(logicalDpiX())));
    image.setDotsPerMeterY(qRound(units::dotsPerMeter(logicalDpiY())));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    PageRenderer(*document_, image).paint(painter, pageNo - 1, QPointF(0, 0), pxPerMm);
    return image;
}

}  // namespace report
