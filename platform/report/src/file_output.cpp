// The headless report run: generation into one of the file devices.
#include "report/generator.h"
#include "report/output.h"

namespace report {
namespace {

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
    // checked before generating: a refused archive costs no generation
    if (is(device, "ArchiveFile") && !s.allowPrintToArchive)
        throw Error(QStringLiteral("This report does not allow archiving"));
    if (is(device, "XLSXFile")) return writeXlsx(report, expandPathMacros(s.outputFileName));
    auto document = generate(report);
    if (is(device, "PDFFile"))
        writePdf(*document, expandPathMacros(s.outputFileName), s);
    else
        document->saveArchive(expandPathMacros(s.archiveFileName));
}

}  // namespace report
