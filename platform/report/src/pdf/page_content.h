// Translates one page's display list into a PDF content stream, in points with the origin at the
// bottom-left corner. It paints as the screen does (render.cpp): texts wait and are drawn before
// the next fill or image and at the end of the page, so lines never hide them; the baseline lies
// one ascent below the box top; colours that are not opaque blend as they do on screen; right and
// centred texts are placed with the same glyph widths the font's W array gives, so each glyph lands
// where the viewer of the PDF advances it.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "report/document.h"

namespace report::pdf {

class FontRegistry;
class ImageStore;
class OpacityStates;

class PageContent {
public:
    PageContent(const Document& document, FontRegistry& fonts, ImageStore& images,
                OpacityStates& opacity);

    // The content stream of `page`, number `pageNumber` (1-based) of `pageCount`, into `out`.
    void write(const Page& page, int pageNumber, int pageCount, std::string& out);

private:
    struct Underline {
        double x, y, width, thickness;  // points, y of the rule's top
        QRgb color;
    };
    void flushTexts();
    void text(const TextItem& item, const QString& resolved);
    void line(const LineItem& item);
    void shape(const ShapeItem& item);
    void image(const ImageItem& item);
    void setFill(QRgb color) { setColor(color, fill_, false); }
    void setStroke(QRgb color) { setColor(color, stroke_, true); }
    void setColor(QRgb color, QRgb& current, bool stroke);
    void setLineWidth(double points);
    void point(double xMm, double yMm);  // appends "x y " in page points

    FontRegistry& fonts_;
    ImageStore& images_;
    OpacityStates& opacity_;
    double pageHeight_;  // points
    std::string* out_ = nullptr;
    int pageNumber_ = 0, pageCount_ = 0;
    std::vector<const TextItem*> pending_;
    std::vector<Underline> underlines_;
    QString resolved_;
    // graphics state of the stream being written
    QRgb fill_ = 0, stroke_ = 0;
    double lineWidth_ = 1;
    int textResource_ = -1;
    double textSize_ = 0;
    qint64 lineX_ = 0, lineY_ = 0;  // text line start, hundredths of a point
};

}  // namespace report::pdf
