// One walk over a page's display list for every back end that paints it: the screen and printer
// (render.cpp) and the PDF writer (pdf/page_content.cpp). The walk owns the painting order both
// share: texts may wait to be drawn together, and are flushed before a filled shape or an image
// that covers one of their boxes, and at the end of the page; lines keep their place. A shape or
// image that covers no waiting text is drawn at once: what overlaps keeps its order, and a
// page's texts mostly go out in one run (the PDF writer's text objects: a row's coloured cell no
// longer splits the page's text in two).
//
// Every item goes through one std::visit over an overload set with a case per kind: a kind added
// to PageItem without a case here stops the build at the catch-all case's static_assert, and a
// sink without a member for a kind fails the PageSink concept.
#pragma once

#include <QRectF>
#include <algorithm>
#include <concepts>
#include <variant>
#include <vector>

#include "overloaded.h"
#include "report/document.h"

namespace report {

// What a back end offers the walk: one member per kind of item, and the flush of waiting texts.
template <class Sink>
concept PageSink = requires(Sink& sink, const TextItem& text, const LineItem& line,
                            const ShapeItem& shape, const ImageItem& image) {
    sink.text(text);
    sink.line(line);
    sink.shape(shape);
    sink.image(image);
    sink.flushTexts();
};

template <PageSink Sink>
void walkPage(const Page& page, Sink& sink) {
    std::vector<QRectF> waiting;  // boxes of the texts not drawn yet
    auto flushTextsUnder = [&](const QRectF& box) {
        if (std::none_of(waiting.begin(), waiting.end(),
                         [&box](const QRectF& text) { return text.intersects(box); }))
            return;
        sink.flushTexts();
        waiting.clear();
    };
    for (const PageItem& item : page.items)
        std::visit(Overloaded{
                       [&](const TextItem& text) {
                           waiting.push_back(text.box);
                           sink.text(text);
                       },
                       [&](const LineItem& line) { sink.line(line); },
                       [&](const ShapeItem& shape) {
                           if (qAlpha(shape.brush)) flushTextsUnder(shape.box);
                           sink.shape(shape);
                       },
                       [&](const ImageItem& image) {
                           flushTextsUnder(image.box);
                           sink.image(image);
                       },
                       [](const auto& item) {
                           static_assert(sizeof(item) == 0, "a PageItem kind has no case here");
                       },
                   },
                   item);
    sink.flushTexts();
}

}  // namespace report
