// Generated pages: each page is a compact display list in page millimetres (origin at the
// page's top-left corner). A Document keeps its pages spooled in a temporary file, not in
// memory, and holds the fonts and images they refer to once each. It is written by the
// generator page by page and read by the devices and the viewer, also while it is still being
// written (pageCount() grows; complete() turns true at the end). The same data, saved as an
// archive file, reopens without the report or its data.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "report/layout.h"

namespace report {

class PageSpool;

// One line of text drawn from the top of its box with the box's alignment. The text already
// fits the box unless the layout let it overflow. With `pageTokens`, "\x01" stands for the page
// number and "\x02" for the page count, resolved when the page is painted.
struct TextItem {
    QRectF box;
    int font = 0;
    QRgb color = 0xff000000;
    HAlign align = HAlign::Left;
    bool pageTokens = false;
    bool pageFrame = false;  // printed by a page header or footer band
    QString text;
    std::optional<double> number;  // the value behind a numeric text, for spreadsheets
};

struct LineItem {
    QPointF from, to;
    float widthMm = 0.26f;
    QRgb color = 0xff000000;
};

struct ShapeItem {
    QRectF box;
    ShapeType shape = ShapeType::Rectangle;
    QRgb pen = 0xff000000;
    float penWidthMm = 0;  // 0: no border
    QRgb brush = 0;        // alpha 0: no fill
};

struct ImageItem {
    QRectF box;
    int image = 0;
};

using PageItem = std::variant<TextItem, LineItem, ShapeItem, ImageItem>;

struct Page {
    std::vector<PageItem> items;  // in painting order
};

// An outline entry (a PDF bookmark): its title and where it points, a 0-based page and the
// distance from that page's top in mm.
struct Bookmark {
    QString title;
    int page = 0;
    double top = 0;
};

// Replaces the page tokens of a text item.
QString resolvePageTokens(const QString& text, int pageNumber, int pageCount, bool complete);

class Document {
public:
    Document(double pageWidthMm, double pageHeightMm, QString title = QString());
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    static std::unique_ptr<Document> openArchive(const QString& path);  // throws Error
    void saveArchive(const QString& path) const;                        // throws Error

    double pageWidth() const { return pageWidth_; }
    double pageHeight() const { return pageHeight_; }
    QString title() const { return title_; }
    int pageCount() const { return static_cast<int>(offsets_.size()); }
    bool complete() const { return complete_; }
    Page page(int index) const;  // 0-based; throws Error when out of range

    const std::vector<FontSpec>& fonts() const { return fonts_; }
    const std::vector<QImage>& images() const { return images_; }
    // In the order the generator placed them (page order).
    const std::vector<Bookmark>& bookmarks() const { return bookmarks_; }

    // Writer side.
    int addFont(const FontSpec& font);
    int addImage(const QImage& image);  // the same picture returns the same index
    void appendPage(const Page& page);
    void addBookmark(Bookmark bookmark) { bookmarks_.push_back(std::move(bookmark)); }
    void finish();

private:
    double pageWidth_;
    double pageHeight_;
    QString title_;
    bool complete_ = false;
    std::vector<FontSpec> fonts_;
    std::vector<QImage> images_;
    std::vector<Bookmark> bookmarks_;
    std::vector<qint64> imageKeys_;
    std::vector<size_t> imageHashes_;
    std::unique_ptr<PageSpool> spool_;  // made with the first page
    std::vector<qint64> offsets_;       // of each page's record in the spool
    QByteArray buffer_;                 // reused encoding buffer
};

}  // namespace report
