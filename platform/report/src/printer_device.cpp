#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include "report/print.h"
#include "report/render.h"
#include "report/units.h"

namespace report {
namespace {

PrintDialog& dialogOverride() {
    static PrintDialog dialog;
    return dialog;
}

}  // namespace

void setPrintDialog(PrintDialog dialog) {
    dialogOverride() = std::move(dialog);
}

bool runPrintDialog(QPrinter& printer, int pageCount) {
    if (dialogOverride()) return dialogOverride()(printer, pageCount);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

void configurePrinter(QPrinter& printer, const ReportSettings& settings, int pageCount) {
    if (!settings.printerName.isEmpty()) printer.setPrinterName(settings.printerName);
    printer.setDocName(settings.documentName);
    printer.setDuplex(settings.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setCollateCopies(settings.collation);
    printer.setFullPage(true);
    const bool landscape = settings.orientation == Orientation::Landscape;
    const QSizeF portrait = landscape ? QSizeF(settings.paperHeight, settings.paperWidth)
                                      : QSizeF(settings.paperWidth, settings.paperHeight);
    printer.setPageLayout(QPageLayout(
        QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFromTo(1, std::max(1, pageCount));
    printer.setPrintRange(QPrinter::AllPages);
}

void printPages(const Document& document, QPrinter& printer, PageRange range) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Cannot start printing on \"%1\"").arg(printer.printerName()));
    PageRenderer renderer(document, printer);
    const double pxPerMm = units::pxPerMm(printer.resolution());
    // The device origin is the printable area's corner unless the printer prints the full page.
    const QPointF origin = -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft() *
                           (printer.fullPage() ? 0 : 1);
    const int first = std::max(1, range.from);
    const int last = range.to > 0 ? std::min(range.to, document.pageCount()) : document.pageCount();
    for (int page = first; page <= last; ++page) {
        if (page > first) printer.newPage();
        renderer.paint(painter, page - 1, origin, pxPerMm);
    }
    painter.end();
}

bool printDocument(const Document& document, const ReportSettings& settings, bool showDialog) {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, settings, document.pageCount());
    if (showDialog && !runPrintDialog(printer, document.pageCount())) return false;
    PageRange range;
    if (printer.printRange() == QPrinter::PageRange) range = {printer.fromPage(), printer.toPage()};
    printPages(document, printer, range);
    return true;
}

}  // namespace report
