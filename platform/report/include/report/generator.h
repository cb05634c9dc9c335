// Generation: walks a report's pipelines and bands and writes its pages into a Document.
#pragma once

#include <functional>
#include <memory>

#include "report/document.h"
#include "report/layout.h"

namespace report {

struct GenerationObserver {
    // After each page is written; the document may be read meanwhile (pages so far).
    std::function<void(const Document&)> pageAdded;
    // Polled after each page; true stops the generation (the document stays incomplete).
    std::function<bool()> cancelled;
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
