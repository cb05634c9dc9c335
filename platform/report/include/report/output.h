// File devices of the report engine (Qt Core and Gui only; the screen and the printer are in
// print.h):
//   "PDFFile"     our own PDF writer into outputFileName (fonts embedded as subsets, each
//                 image once); the file is replaced only once it is complete;
//   "XLSXFile"    an .xlsx workbook into outputFileName: the report's data in one worksheet
//                 named as the settings say, a column per detail column (see sheet_builder.h);
//   "ArchiveFile" the generated pages into archiveFileName, for the viewer to open again.
// Device names compare without regard to case.
#pragma once

#include <QString>

#include "report/document.h"
#include "report/layout.h"

namespace report {

struct PageRange {
    int from = 1;  // 1-based, inclusive
    int to = 0;    // 0: the last page
};

// True for the device names that printToFile handles.
bool isFileDevice(const QString& deviceType);

// Generates the report and writes it to settings.deviceType, which must be a file device; any
// other device name throws Error. This is the headless report run.
void printToFile(Report& report);

void writePdf(const Document& document, const QString& path, const ReportSettings& settings,
              PageRange range = {});
// Generates the report into a workbook at `path`; the previous file stays until it is complete.
void writeXlsx(Report& report, const QString& path);

}  // namespace report
