// The report archive reader over any file: a report::Error, or a document whose every page
// reads back and paints, and which saved again reopens with the same pages, fonts and pictures.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <variant>

#include "fuzz_support.h"
#include "gui_application.h"
#include "report/document.h"
#include "report/error.h"
#include "report/render.h"

namespace {

// Pages as their item counts by kind: what a reader that lost or invented items would change.
std::vector<std::array<size_t, 4>> shape(const report::Document& doc) {
    std::vector<std::array<size_t, 4>> pages;
    for (int i = 0; i < doc.pageCount(); ++i) {
        std::array<size_t, 4> counts{};
        for (const report::PageItem& item : doc.page(i).items) ++counts[item.index()];
        pages.push_back(counts);
    }
    return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureGuiApplication();  // pictures decode through QImage
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.vra"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::fail("temporary file");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    std::unique_ptr<report::Document> doc;
    std::vector<std::array<size_t, 4>> pages;
    try {
        doc = report::Document::openArchive(path);
        pages = shape(*doc);
    } catch (const report::Error&) {
        return 0;
    }
    FUZZ_CHECK(doc->complete(), QString());
    {
        // painted as the viewer paints it, at about a pixel per millimetre
        QImage canvas(210, 297, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        report::PageRenderer renderer(*doc, canvas);
        for (int i = 0; i < doc->pageCount(); ++i) renderer.paint(painter, i, QPointF(), 1.0);
    }
    const QString copy = dir.filePath(QStringLiteral("copy.vra"));
    doc->saveArchive(copy);
    const auto again = report::Document::openArchive(copy);
    FUZZ_CHECK(again->pageCount() == doc->pageCount() && shape(*again) == pages, QString());
    FUZZ_CHECK(again->fonts().size() == doc->fonts().size(), QString());
    FUZZ_CHECK(again->images().size() == doc->images().size(), QString());
    FUZZ_CHECK(again->title() == doc->title(), doc->title());
    return 0;
}
