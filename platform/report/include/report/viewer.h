// The page viewer: shows one generated page at a time in a scroll area, with optional page
// thumbnails beside it. It generates an attached report into itself (the first page shows while
// the rest is still being generated) or shows a document opened from an archive.
#pragma once

#include <QColor>
#include <QWidget>
#include <memory>

#include "report/document.h"
#include "report/layout.h"

class QScrollBar;

namespace report {

class PageArea;
class ThumbnailStrip;

class PageViewer : public QWidget {
    Q_OBJECT
public:
    enum class Zoom { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // The report to generate; not owned. Its preview aids decide whether thumbnails show.
    void setReport(Report* report);
    Report* report() const { return report_; }

    // Generates the attached report into the viewer and shows page 1 as soon as it exists;
    // events are processed meanwhile. Returns false when cancelled (cancelGeneration or the
    // viewer being destroyed). Exceptions from the report's handlers propagate.
    bool generate();
    void cancelGeneration();
    bool generating() const;

    // Shows an already generated document, e.g. one reopened from an archive.
    void setDocument(std::shared_ptr<Document> document);
    void openArchive(const QString& path);  // throws Error
    std::shared_ptr<Document> document() const { return document_; }

    int pageCount() const;
    // The page shown, 1-based; 0 when there is none.
    int absolutePageNo() const { return page_; }
    // Page navigation; numbers outside 1..pageCount go to the nearest page.
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);

    // "Gerando página N..." while generating, "Página N de M" afterwards.
    QString statusText() const { return status_; }

    Zoom zoomSetting() const { return zoom_; }
    void setZoomSetting(Zoom zoom);
    int zoomPercentage() const { return percentage_; }
    void setZoomPercentage(int percent);  // also selects Zoom::Percentage
    double scale() const;                 // 1.0: the page at its real size on this screen

    // Prints the shown document through the print dialog (when the report asks for it).
    bool print();

    // Scroll area of the page: positions in pixels; the range is the page's extent including
    // its spacing and never less than the visible size, so range - visible is the last position.
    QScrollBar* verticalScrollBar() const;
    QScrollBar* horizontalScrollBar() const;
    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalRange() const;
    int verticalLineIncrement() const;
    int visibleHeight() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalRange() const;
    int horizontalLineIncrement() const;
    int visibleWidth() const;

    void setThumbnailsVisible(bool visible);
    bool thumbnailsVisible() const;
    void setBackgroundColor(const QColor& color);
    void setPageColor(const QColor& color);
    void setPageSpacing(int pixels);  // space around the page

    // The shown page as the screen would show it at the current scale (for checks and tests).
    QImage renderPage(int pageNo, double scale) const;

signals:
    void pageChanged();
    void statusChanged();
    void generationFinished();

private:
    friend class PageArea;
    friend class ThumbnailStrip;
    void setStatus(const QString& status);
    void pagesChanged();
    void showPage(int pageNo);

    struct GenerationState;
    Report* report_ = nullptr;
    std::shared_ptr<Document> document_;
    std::shared_ptr<GenerationState> generation_;
    int page_ = 0;
    QString status_;
    Zoom zoom_ = Zoom::PageWidth;
    int percentage_ = 100;
    PageArea* area_;
    ThumbnailStrip* thumbnails_;
};

}  // namespace report
