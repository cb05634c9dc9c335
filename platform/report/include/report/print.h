// Every output device of the report engine, chosen by name (ReportSettings::deviceType): the
// file devices of output.h and
//   "Screen"      a modal preview window with the page viewer (see viewer.h);
//   "Printer"     QPrinter, after the system print dialog with a page range when
//                 showPrintDialog is set.
// Part of the widgets library (vorka_report_widgets).
#pragma once

#include <functional>

#include "report/output.h"

class QPrinter;

namespace report {

// Generates the report and sends it to settings.deviceType. Returns false when the user
// cancelled the print dialog or the preview was closed before generation ended.
bool print(Report& report);

// Paints the pages of `range` on a printer that is ready to print.
void printPages(const Document& document, QPrinter& printer, PageRange range = {});
// Sets up a QPrinter from the settings (paper, orientation, document name, duplex, collation).
void configurePrinter(QPrinter& printer, const ReportSettings& settings, int pageCount);

// The print dialog: asked with a configured printer and the page count; returns false to cancel
// and may set the printer's page range. The default shows QPrintDialog with page numbers on.
using PrintDialog = std::function<bool(QPrinter& printer, int pageCount)>;
void setPrintDialog(PrintDialog dialog);  // empty restores the default
bool runPrintDialog(QPrinter& printer, int pageCount);

// Prints a generated document on the printer, through the print dialog when asked.
bool printDocument(const Document& document, const ReportSettings& settings, bool showDialog);

}  // namespace report
