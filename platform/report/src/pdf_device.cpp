// The "PDFFile" device: our own PDF writer. Pages are translated one at a time from the
// document's display lists into content streams, compressed on a second thread meanwhile; fonts (as
// subsets) and images (once each) are written as they are first needed or at the end, with one
// Resources dictionary shared by all pages; the document's bookmarks become the outline.
//
// Why not Qt's QPdfWriter painted through PageRenderer, as the printer is: bench_report measures
// both on the same 2,251 pages (100,000 rows, release build): ours wrote them in 1.26 s, QPdfWriter
// in 12.2 s (9.6 times as long), and its file was 14.3 MB against our 10.2 MB (ours 29 % smaller).
// Profiled earlier, about 75 % of QPdfWriter's time went to per-glyph text commands and to
// compressing pages on the painting thread.
#include <QDateTime>
#include <algorithm>

#include "pdf/deflate.h"
#include "pdf/font_registry.h"
#include "pdf/image_store.h"
#include "pdf/opacity_states.h"
#include "pdf/page_content.h"
#include "pdf/pdf_file.h"
#include "pdf/pdf_number.h"
#include "pdf/stream_pipeline.h"
#include "report/interruption.h"
#include "report/output.h"
#include "report/units.h"

namespace report {
namespace {

// zlib level of page content streams. Measured on the 2,251-page benchmark with WinAnsi text:
// level 2 writes ~4,100 bytes per page, level 6 ~3,470 at 1.75 times the CPU time of the whole
// PDF run (with two-byte glyph codes: ~4,600 and ~3,900).
constexpr int kPageStreamLevel = 2;
constexpr int kResourceLevel = 6;  // fonts, images, maps: written once
// Pages translated ahead of the thread compressing their streams.
constexpr size_t kPagesInFlight = 4;

void appendRef(std::string& out, int object) {
    pdf::appendInt(out, static_cast<unsigned>(object));
    out += " 0 R";
}

// A text string as UTF-16BE with a byte order mark, in hex: safe for any character.
void appendTextString(std::string& out, const QString& text) {
    out += "<FEFF";
    for (QChar c : text) pdf::appendHex4(out, c.unicode());
    out += '>';
}

std::string infoDictionary(const QString& title) {
    std::string info = "<</Title ";
    appendTextString(info, title);
    info += "/Creator ";
    appendTextString(info, QStringLiteral("report engine"));
    info += "/Producer ";
    appendTextString(info, QStringLiteral("report engine"));
    info += "/CreationDate (D:";
    info +=
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
    info += "Z)>>";
    return info;
}

// The outline of the written pages: one entry per bookmark on a page of the range, in order,
// each opening its page at the bookmark's height. Returns the Outlines object, 0 when none.
int writeOutline(pdf::PdfFile& file, const Document& document, int firstPage,
                 const std::vector<std::pair<int, int>>& pageObjects) {
    std::vector<const Bookmark*> entries;
    for (const Bookmark& b : document.bookmarks()) {
        const int index = b.page - (firstPage - 1);
        if (index >= 0 && index < static_cast<int>(pageObjects.size())) entries.push_back(&b);
    }
    if (entries.empty()) return 0;
    const int outlines = file.reserve();
    std::vector<int> items(entries.size());
    for (int& item : items) item = file.reserve();
    const double pageTop = units::mmToPt(document.pageHeight());
    std::string dict;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Bookmark& b = *entries[i];
        dict = "<</Title ";
        appendTextString(dict, b.title);
        dict += "/Parent ";
        appendRef(dict, outlines);
        if (i > 0) {
            dict += "/Prev ";
            appendRef(dict, items[i - 1]);
        }
        if (i + 1 < items.size()) {
            dict += "/Next ";
            appendRef(dict, items[i + 1]);
        }
        dict += "/Dest[";
        appendRef(dict, pageObjects[size_t(b.page - (firstPage - 1))].first);
        dict += "/XYZ 0 ";
        pdf::appendNumber(dict, std::max(0.0, pageTop - units::mmToPt(b.top)), 3);
        dict += " null]>>";
        file.writeObject(items[i], dict);
    }
    dict = "<</Type/Outlines/First ";
    appendRef(dict, items.front());
    dict += "/Last ";
    appendRef(dict, items.back());
    dict += "/Count ";
    pdf::appendInt(dict, items.size());
    dict += ">>";
    file.writeObject(outlines, dict);
    return outlines;
}

}  // namespace

void writePdf(const Document& document, const QString& path, const ReportSettings& settings,
              PageRange range) {
    pdf::PdfFile file(path);
    pdf::Deflater resourceDeflater(kResourceLevel);
    pdf::FontRegistry fonts(file, document.fonts());
    pdf::ImageStore images(file, document.images(), resourceDeflater);
    pdf::OpacityStates opacity(file);
    pdf::PageContent content(document, fonts, images, opacity);
    const int catalog = file.reserve(), pages = file.reserve(), resources = file.reserve(),
              info = file.reserve();

    const int first = std::max(1, range.from);
    const int last = range.to > 0 ? std::min(range.to, document.pageCount()) : document.pageCount();
    // page and contents object numbers, in page order; the sink writes both once the page's
    // stream is compressed
    std::vector<std::pair<int, int>> pageObjects;
    std::string pageDict;
    pdf::StreamPipeline streams(kPageStreamLevel, kPagesInFlight,
                                [&](int page, std::string_view compressed) {
                                    const auto [pageObject, contents] = pageObjects[page];
                                    file.writeStream(contents, {}, compressed, true);
                                    pageDict = "<</Type/Page/Parent ";
                                    appendRef(pageDict, pages);
                                    pageDict += "/Resources ";
                                    appendRef(pageDict, resources);
                                    pageDict += "/Contents ";
                                    appendRef(pageDict, contents);
                                    pageDict += ">>";
                                    file.writeObject(pageObject, pageDict);
                                });
    auto queuePage = [&](std::string data) {
        const int pageObject = file.reserve();
        pageObjects.emplace_back(pageObject, file.reserve());
        streams.push(static_cast<int>(pageObjects.size()) - 1, std::move(data));
    };
    for (int page = first; page <= last; ++page) {
        throwIfInterrupted();
        std::string stream = streams.buffer();
        content.write(document.page(page - 1), page, document.pageCount(), stream);
        queuePage(std::move(stream));
    }
    if (pageObjects.empty()) queuePage({});  // a range without pages: one blank page
    streams.finish();

    fonts.writeFonts(resourceDeflater);
    std::string dict = "<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<";
    fonts.appendResources(dict);
    dict += ">>/XObject<<";
    images.appendResources(dict);
    dict += ">>/ExtGState<<";
    opacity.appendResources(dict);
    dict += ">>>>";
    file.writeObject(resources, dict);

    dict = "<</Type/Pages/MediaBox[0 0 ";
    pdf::appendNumber(dict, units::mmToPt(document.pageWidth()), 3);
    dict += ' ';
    pdf::appendNumber(dict, units::mmToPt(document.pageHeight()), 3);
    dict += "]/Count ";
    pdf::appendInt(dict, pageObjects.size());
    dict += "/Kids[";
    for (const auto& objects : pageObjects) {
        appendRef(dict, objects.first);
        dict += ' ';
    }
    dict += "]>>";
    file.writeObject(pages, dict);

    const int outlines = writeOutline(file, document, first, pageObjects);
    dict = "<</Type/Catalog/Pages ";
    appendRef(dict, pages);
    if (outlines) {
        dict += "/Outlines ";
        appendRef(dict, outlines);
        dict += "/PageMode/UseOutlines";
    }
    dict += ">>";
    file.writeObject(catalog, dict);
    file.writeObject(info, infoDictionary(settings.pdf.title.isEmpty() ? settings.documentName
                                                                       : settings.pdf.title));
    file.commit(catalog, info);
}

}  // namespace report
