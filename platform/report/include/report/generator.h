// Generation: walks a report's pipelines and bands and writes its pages into a Document.
#pragma once

#include <functional>
#include <memory>

#include "report/document.h"
#include "report/layout.h"

namespace report {

// A text component's value as a band prints it, for devices that take the report as data.
struct PrintedValue {
    const TextComponent* component = nullptr;
    QVariant value;  // the field's value, sum, count or variable; a label's caption
    QString text;    // as printed, before any clipping to the box
    QRgb color = 0xff000000;
};

// Told of every band that prints, also inside sub-reports, with the values of its visible text
// components (page numbers excepted). A sub-report's bands come between the start and the end
// of the band that holds it.
class BandListener {
public:
    virtual ~BandListener() = default;
    // `depth` is 0 for the main report's bands, 1 for its sub-reports' and so on.
    // `pageFurniture`: a page header or footer, or a group header repeated on a new page.
    virtual void bandStarted(const Band& band, const Report& report, int depth,
                             bool pageFurniture) = 0;
    virtual void valuePrinted(const PrintedValue& value) = 0;
    virtual void bandEnded() = 0;
};

struct GenerationObserver {
    // After each page is written; the document may be read meanwhile (pages so far).
    std::function<void(const Document&)> pageAdded;
    // Polled after each page; true stops the generation (the document stays incomplete).
    std::function<bool()> cancelled;
    BandListener* bands = nullptr;  // not owned; none: no band is reported
};

// An empty document sized for the report's pages.
std::unique_ptr<Document> makeDocument(const Report& report);

// Runs one generation: resets sums and counts, calls the report's beforePrint, then prints its
// bands page by page (see layout.h for order and events). Returns false when cancelled.
// Exceptions thrown by event handlers and rules end the generation and propagate.
// An empty main pipeline gives one page: page header, title, summary (sums and counts 0) and
// page footer; no group bands and no detail.
bool generate(Report& report, Document& document, const GenerationObserver& observer = {});

// Convenience: a complete document.
std::unique_ptr<Document> generate(Report& report);

}  // namespace report
