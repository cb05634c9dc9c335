/*
 * Turns the items of a page into PDF operators in a caller's string. write() resets the tracked
 * graphics state and lets walkPage drive a small sink, which paints lines, shapes and images at
 * once but queues texts until flushTexts() puts them in one text object. The setters emit an
 * operator only when a value differs from the tracked one, so the tracked fields have to match
 * what the stream has set so far. Layout is in millimetres from the top of the page; point()
 * converts it to points from the bottom.
 */
#include "pdf/page_content.h"

#include <algorithm>
#include <cmath>

#include "page_walk.h"
#include "pdf/font_registry.h"
#include "pdf/image_store.h"
#include "pdf/opacity_states.h"
#include "pdf/pdf_number.h"
#include "report/units.h"

namespace report::pdf {
namespace {

constexpr double kPointsPerMm = units::mmToPt(1.0);
constexpr double kRoundRectRadiusMm = 2.0;  // as the screen draws round rectangles
constexpr double kKappa = 0.5522847498;     // control-point distance of a quarter circle

void appendColor(std::string& out, QRgb color) {
    appendNumber(out, qRed(color) / 255.0, 3);
    out += ' ';
    appendNumber(out, qGreen(color) / 255.0, 3);
    out += ' ';
    appendNumber(out, qBlue(color) / 255.0, 3);
}

}  // namespace

PageContent::PageContent(const Document& document, FontRegistry& fonts, ImageStore& images,
                         OpacityStates& opacity)
    : fonts_(fonts),
      images_(images),
      opacity_(opacity),
      pageHeight_(document.pageHeight() * kPointsPerMm) {}

// Each content stream starts from PDF's initial graphics state, so nothing tracked for the
// previous page may carry over: a stale fill colour would suppress an operator this page needs.
void PageContent::write(const Page& page, int pageNumber, int pageCount, std::string& out) {
    out.clear();
    out_ = &out;
    pageNumber_ = pageNumber;
    pageCount_ = pageCount;
    pending_.clear();
    // PDF's initial state: opaque black, 1 point wide lines, butt caps, miter joins
    fill_ = stroke_ = qRgb(0, 0, 0);
    lineWidth_ = 1;
    textResource_ = -1;  // no font; a font set stays set across text objects
    // A local class has the member function's access to the writer's private members.
    struct Sink {
        PageContent& content;
        void text(const TextItem& t) { content.pending_.push_back(&t); }
        void line(const LineItem& l) { content.line(l); }
        void shape(const ShapeItem& s) { content.shape(s); }
        void image(const ImageItem& i) { content.image(i); }
        void flushTexts() { content.flushTexts(); }
    } sink{*this};
    walkPage(page, sink);
    out_ = nullptr;
}

// Colour and opacity are set apart: most colours are opaque and need no graphics state.
void PageContent::setColor(QRgb color, QRgb& current, bool stroke) {
    // The XOR leaves non-zero bits just where the colours differ. Going from 0xff000000 to
    // 0x80000000 changes the alpha byte alone, so a gs operator is written and no rg.
    if (color == current) return;
    if ((color ^ current) & 0x00ffffff) {
        appendColor(*out_, color);
        *out_ += stroke ? " RG\n" : " rg\n";
    }
    if ((color ^ current) & 0xff000000) {
        if (stroke)
            opacity_.appendStroke(*out_, qAlpha(color));
        else
            opacity_.appendFill(*out_, qAlpha(color));
    }
    current = color;
}

void PageContent::setLineWidth(double points) {
    if (points == lineWidth_) return;
    lineWidth_ = points;
    appendNumber(*out_, points, 3);
    *out_ += " w\n";
}

void PageContent::point(double xMm, double yMm) {
    appendNumber(*out_, xMm * kPointsPerMm);
    *out_ += ' ';
    // Layout y grows downwards and PDF y upwards. On a page 297 mm high (841.89 points), y = 10 mm
    // becomes 841.89 - 28.35 = 813.54.
    appendNumber(*out_, pageHeight_ - yMm * kPointsPerMm);
    *out_ += ' ';
}

void PageContent::flushTexts() {
    if (pending_.empty()) return;
    std::string& out = *out_;
    out += "BT\n";
    // BT resets the text line origin to (0, 0), and the first Td is relative to it.
    lineX_ = lineY_ = 0;
    underlines_.clear();
    for (const TextItem* t : pending_) {
        if (t->pageTokens) {
            resolved_ = resolvePageTokens(t->text, pageNumber_, pageCount_, true);
            text(*t, resolved_);
        } else {
            text(*t, t->text);
        }
    }
    out += "ET\n";
    // Path operators are not allowed between BT and ET, so text() collects the rules and they are
    // filled here. re takes the lower-left corner, hence the thickness is taken off the top edge.
    for (const Underline& u : underlines_) {
        setFill(u.color);
        appendNumber(out, u.x);
        out += ' ';
        appendNumber(out, u.y - u.thickness);
        out += ' ';
        appendNumber(out, u.width);
        out += ' ';
        appendNumber(out, u.thickness, 3);
        out += " re f\n";
    }
    pending_.clear();
}

void PageContent::text(const TextItem& item, const QString& text) {
    if (text.isEmpty() || qAlpha(item.color) == 0) return;
    std::string& out = *out_;
    const FontRegistry::Font& font = fonts_.font(item.font);
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype length = text.size();
    // One character without a single-byte code turns the flag off for the whole item. Measuring
    // and writing pass the same flag, so both look up the same glyphs.
    const bool singleByte = std::all_of(
        chars, chars + length, [&](char16_t c) { return fonts_.hasSingleByteCode(font.face, c); });
    // Integer sums stay exact over long texts: 500000 + 250000 millionths at 12 points is 0.75 *
    // 12 = 9 points.
    qint64 micro = 0;  // width in millionths of an em
    if (item.align != HAlign::Left)
        for (qsizetype i = 0; i < length; ++i)
            micro += fonts_.glyph(font.face, chars[i], singleByte).width;
    const double width = micro * 1e-6 * font.size;
    const double left = item.box.left() * kPointsPerMm, right = item.box.right() * kPointsPerMm;
    const double x = item.align == HAlign::Left    ? left
                     : item.align == HAlign::Right ? right - width
                                                   : left + (right - left - width) / 2;
    const double baseline = pageHeight_ - item.box.top() * kPointsPerMm - font.ascent;

    setFill(item.color);
    // Td moves relative to the previous line start. Positions are rounded first and then
    // subtracted as integers, so rounding errors do not add up: from 7200 to 10001 the move is
    // 28.01.
    const qint64 px = std::llround(x * 100), py = std::llround(baseline * 100);
    appendCentis(out, px - lineX_);
    out += ' ';
    appendCentis(out, py - lineY_);
    out += " Td\n";
    lineX_ = px;
    lineY_ = py;

    bool open = false;
    // Summed again while writing, because left-aligned text skips the measuring pass and the
    // underline needs the width.
    micro = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const FontRegistry::Glyph& g = fonts_.glyph(font.face, chars[i], singleByte);
        micro += g.width;
        // Glyphs of one item can come from different font resources. The open string is then
        // closed before Tf and a new one started; Tj has already advanced the position, so no
        // further Td is needed.
        if (g.resource != textResource_ || font.size != textSize_) {
            if (open) out += ") Tj\n";
            textResource_ = g.resource;
            textSize_ = font.size;
            out += "/F";
            appendInt(out, static_cast<unsigned>(g.resource));
            out += ' ';
            appendNumber(out, font.size, 3);
            out += " Tf\n";
            open = false;
        }
        if (!open) {
            out += '(';
            open = true;
        }
        if (!g.singleByte) appendStringByte(out, g.code >> 8);
        appendStringByte(out, g.code & 0xff);
    }
    if (open) out += ") Tj\n";
    if (font.underline)
        underlines_.push_back({px / 100.0, py / 100.0 - font.underlineOffset,
                               micro * 1e-6 * font.size, font.underlineThickness, item.color});
}

void PageContent::line(const LineItem& item) {
    if (qAlpha(item.color) == 0) return;
    setStroke(item.color);
    setLineWidth(item.widthMm * kPointsPerMm);
    point(item.from.x(), item.from.y());
    *out_ += "m ";
    point(item.to.x(), item.to.y());
    *out_ += "l S\n";
}

void PageContent::shape(const ShapeItem& item) {
    const bool stroke = item.penWidthMm > 0 && qAlpha(item.pen);
    const bool fill = qAlpha(item.brush) != 0;
    if (!stroke && !fill) return;
    std::string& out = *out_;
    // Colours and line width go first, because PDF allows no such operators between starting a
    // path and painting it.
    if (fill) setFill(item.brush);
    if (stroke) {
        setStroke(item.pen);
        setLineWidth(item.penWidthMm * kPointsPerMm);
    }
    const QRectF& b = item.box;
    switch (item.shape) {
        case ShapeType::Rectangle:
            point(b.left(), b.bottom());
            appendNumber(out, b.width() * kPointsPerMm);
            out += ' ';
            appendNumber(out, b.height() * kPointsPerMm);
            out += " re\n";
            break;
        case ShapeType::RoundRect: {
            // The radius is limited to half the side, so opposite corners meet instead of
            // crossing: a box 3 mm wide gets rx = 1.5.
            const double rx = std::min(kRoundRectRadiusMm, b.width() / 2);
            const double ry = std::min(kRoundRectRadiusMm, b.height() / 2);
            const double kx = rx * kKappa, ky = ry * kKappa;
            const double l = b.left(), r = b.right(), t = b.top(), bo = b.bottom();
            point(l + rx, t);
            out += "m ";
            point(r - rx, t);
            out += "l ";
            point(r - rx + kx, t);
            point(r, t + ry - ky);
            point(r, t + ry);
            out += "c ";
            point(r, bo - ry);
            out += "l ";
            point(r, bo - ry + ky);
            point(r - rx + kx, bo);
            point(r - rx, bo);
            out += "c ";
            point(l + rx, bo);
            out += "l ";
            point(l + rx - kx, bo);
            point(l, bo - ry + ky);
            point(l, bo - ry);
            out += "c ";
            point(l, t + ry);
            out += "l ";
            point(l, t + ry - ky);
            point(l + rx - kx, t);
            point(l + rx, t);
            out += "c h\n";
            break;
        }
        case ShapeType::Ellipse: {
            // Four Bézier quarters run from the rightmost point by way of the bottom, left and top
            // back to the start; each c takes two control points and an end point.
            const double cx = b.center().x(), cy = b.center().y();
            const double rx = b.width() / 2, ry = b.height() / 2;
            const double kx = rx * kKappa, ky = ry * kKappa;
            point(cx + rx, cy);
            out += "m ";
            point(cx + rx, cy + ky);
            point(cx + kx, cy + ry);
            point(cx, cy + ry);
            out += "c ";
            point(cx - kx, cy + ry);
            point(cx - rx, cy + ky);
            point(cx - rx, cy);
            out += "c ";
            point(cx - rx, cy - ky);
            point(cx - kx, cy - ry);
            point(cx, cy - ry);
            out += "c ";
            point(cx + kx, cy - ry);
            point(cx + rx, cy - ky);
            point(cx + rx, cy);
            out += "c h\n";
            break;
        }
    }
    // B fills before it strokes, so the outline stays visible over the fill.
    out += stroke && fill ? "B\n" : stroke ? "S\n" : "f\n";
}

void PageContent::image(const ImageItem& item) {
    if (!images_.use(item.image)) return;
    std::string& out = *out_;
    // An image occupies the unit square, so cm scales it to the box and moves its lower-left
    // corner there. q and Q confine that matrix; no colour or width is set in between, so the
    // tracked state stays valid.
    out += "q ";
    appendNumber(out, item.box.width() * kPointsPerMm);
    out += " 0 0 ";
    appendNumber(out, item.box.height() * kPointsPerMm);
    out += ' ';
    point(item.box.left(), item.box.bottom());
    out += "cm /Im";
    appendInt(out, static_cast<unsigned>(item.image));
    out += " Do Q\n";
}

}  // namespace report::pdf
