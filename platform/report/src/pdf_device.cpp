#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "report/output.h"
#include "report/render.h"

namespace report {
namespace {
constexpr int kPdfResolution = 1200;
}

void writePdf(const Document& document, const QString& path, const ReportSettings& settings,
              PageRange range) {
    QPdfWriter writer(path);
    writer.setResolution(kPdfResolution);
    writer.setTitle(settings.pdf.title.isEmpty() ? settings.documentName : settings.pdf.title);
    writer.setCreator(QStringLiteral("report engine"));
    const QPageSize size(QSizeF(document.pageWidth(), document.pageHeight()), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Cannot write the PDF file \"%1\"").arg(path));
    PageRenderer renderer(document, writer);
    renderer.setWholePixelGlyphs(true);
    const double pxPerMm = kPdfResolution / 25.4;
    const int last = range.to > 0 ? std::min(range.to, document.pageCount()) : document.pageCount();
    for (int page = std::max(1, range.from); page <= last; ++page) {
        if (page > std::max(1, range.from)) writer.newPage();
        renderer.paint(painter, page - 1, QPointF(0, 0), pxPerMm);
    }
    if (!painter.end()) throw Error(QStringLiteral("Cannot write the PDF file \"%1\"").arg(path));
}

}  // namespace report
