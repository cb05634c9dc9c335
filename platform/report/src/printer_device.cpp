/*
 * Sends a finished document to a printer, a PDF file or an archive. printDocument() turns the
 * report settings into a PrintSetup, lets a dialog change it if asked to, and hands it to
 * outputDocument(), which either writes the file or configures a QPrinter and paints the pages.
 * The dialog is the built-in one unless a replacement has been set, which is held in one variable
 * for the whole process.
 */
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include "report/output_target.h"
#include "report/print.h"
#include "report/render.h"
#include "report/units.h"

namespace report {
namespace {

// Created on first use and empty until setPrintDialog() fills it; setting an empty one brings the
// built-in dialog back.
PrintDialog& dialogOverride() {
    static PrintDialog dialog;
    return dialog;
}

}  // namespace

void setPrintDialog(PrintDialog dialog) {
    dialogOverride() = std::move(dialog);
}

bool runPrintDialog(PrintSetup& setup) {
    if (dialogOverride()) return dialogOverride()(setup);
    return execPrintDialog(setup);
}

PrintSetup printSetupFor(const ReportSettings& settings, int pageCount) {
    PrintSetup setup;
    setup.printerName = settings.printerName;
    setup.pageCount = pageCount;
    setup.allowPrintToFile = settings.allowPrintToFile;
    setup.allowPrintToArchive = settings.allowPrintToArchive;
    // Macros are expanded here already, so the dialog shows the resulting paths.
    setup.pdfFileName = expandPathMacros(settings.outputFileName);
    setup.archiveFileName = expandPathMacros(settings.archiveFileName);
    return setup;
}

void configurePrinter(QPrinter& printer, const ReportSettings& settings, int pageCount) {
    if (!settings.printerName.isEmpty()) printer.setPrinterName(settings.printerName);
    printer.setDocName(settings.documentName);
    printer.setDuplex(settings.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    printer.setCollateCopies(settings.collation);
    printer.setFullPage(true);
    // QPageSize takes the upright sheet and the layout's orientation turns it. Landscape paper set
    // as 297 x 210 mm is therefore passed as 210 x 297; unswapped, it would be turned twice.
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
    // Out-of-range limits are clamped: 0 to 99 in a 10-page document prints 1 to 10, and an end of
    // 0 means the last page.
    const int first = std::max(1, range.from);
    const int last = range.to > 0 ? std::min(range.to, document.pageCount()) : document.pageCount();
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first sheet, so a new one is started only between pages.
        if (page > first) printer.newPage();
        renderer.paint(painter, page - 1, origin, pxPerMm);
    }
    painter.end();
}

void outputDocument(const Document& document, const ReportSettings& settings,
                    const PrintSetup& setup) {
    using Output = PrintSetup::Output;
    if (setup.output != Output::Printer) {
        const bool pdf = setup.output == Output::PdfFile;
        // Checked again here because the setup may come from a replacement dialog, which need not
        // respect the report's permissions.
        if (pdf ? !settings.allowPrintToFile : !settings.allowPrintToArchive)
            throw Error(pdf ? QStringLiteral("This report does not allow printing to a file")
                            : QStringLiteral("This report does not allow archiving"));
        // Expanded again, since the name may have been typed in the dialog with macros in it.
        const QString path = expandPathMacros(setup.fileName);
        if (path.trimmed().isEmpty()) throw Error(QStringLiteral("No output file was given"));
        ensureDocumentsFolderFor(path);
        if (pdf)
            writePdf(document, path, settings, setup.range);
        else
            document.saveArchive(path);  // an archive keeps every page
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, settings, document.pageCount());
    // Must follow configurePrinter(), which sets the printer from the report settings; the one
    // chosen in the setup wins.
    if (!setup.printerName.isEmpty()) printer.setPrinterName(setup.printerName);
    printer.setCopyCount(std::max(1, setup.copies));
    printPages(document, printer, setup.range);
}

// False means only that the dialog was cancelled; failures to print or write are thrown.
bool printDocument(const Document& document, const ReportSettings& settings, bool showDialog) {
    PrintSetup setup = printSetupFor(settings, document.pageCount());
    if (showDialog && !runPrintDialog(setup)) return false;
    outputDocument(document, settings, setup);
    return true;
}

}  // namespace report
