// The headless report run: generation into one of the file devices.
#include "report/generator.h"
#include "report/interruption.h"
#include "report/output.h"
#include "report/output_target.h"

namespace report {
namespace {

// Names are compared without regard to case, so "pdffile" selects the same branch as "PDFFile".
bool is(const QString& device, const char* name) {
    return device.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool isFileDevice(const QString& deviceType) {
    return is(deviceType, "PDFFile") || is(deviceType, "XLSXFile") || is(deviceType, "ArchiveFile");
}

void printToFile(Report& report) {
    const ReportSettings& s = report.settings;
    const QString& device = s.deviceType;
    if (is(device, "Screen") || is(device, "Printer"))
        throw Error(QStringLiteral("The output device \"%1\" is not a file").arg(device));
    if (!isFileDevice(device))
        throw Error(QStringLiteral("Unknown output device \"%1\"").arg(device));
    // checked before generating: a refused target costs no generation
    if (is(device, "ArchiveFile") && !s.allowPrintToArchive)
        throw Error(QStringLiteral("This report does not allow archiving"));
    // Archives have their own file name setting, and macros are expanded before the target is
    // checked, so the check and the writers see the same final path.
    const QString target =
        expandPathMacros(is(device, "ArchiveFile") ? s.archiveFileName : s.outputFileName);
    refuseNonRegularTarget(target);
    ensureDocumentsFolderFor(target);
    // The spreadsheet is written from the report itself and leaves here, so no paged document is
    // built for it.
    if (is(device, "XLSXFile")) return writeXlsx(report, target);
    auto document = makeDocument(report);
    GenerationObserver observer;
    observer.cancelled = interruptionRequested;
    generate(report, *document, observer);
    // A cancelled generate() returns normally and leaves a document that was never finished. This
    // call therefore has to stand between the generation and both writers.
    throwIfInterrupted();
    if (is(device, "PDFFile"))
        writePdf(*document, target, s);
    else
        document->saveArchive(target);
}

}  // namespace report
