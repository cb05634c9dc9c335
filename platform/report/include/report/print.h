// Every output device of the report engine, chosen by name (ReportSettings::deviceType): the
// file devices of output.h and
//   "Screen"      a modal preview window with the page viewer (see viewer.h);
//   "Printer"     QPrinter, after the print dialog (printer, page range, copies, or a file
//                 instead) when showPrintDialog is set.
// Part of the widgets library (vorka_report_widgets).
#pragma once

#include <functional>

#include "report/output.h"

class QPrinter;
class QWidget;

namespace report {

// Generates the report and sends it to settings.deviceType. Returns false when the user
// cancelled the print dialog or the preview was closed before generation ended.
bool print(Report& report);

// Paints the pages of `range` on a printer that is ready to print.
void printPages(const Document& document, QPrinter& printer, PageRange range = {});
// Sets up a QPrinter from the settings (paper, orientation, document name, duplex, collation).
void configurePrinter(QPrinter& printer, const ReportSettings& settings, int pageCount);

// What the print dialog offers and what the user chose in it: the printer with its page range
// and copies, or a file instead (the "PDFFile" device or a report archive).
struct PrintSetup {
    enum class Output { Printer, PdfFile, ArchiveFile };
    Output output = Output::Printer;
    QString printerName;  // empty: the default printer
    PageRange range;      // all pages by default
    int copies = 1;
    QString fileName;  // of the file outputs

    // Offered: the page count, which file outputs the report allows, and their default names
    // with the macros resolved.
    int pageCount = 0;
    bool allowPrintToFile = true;
    bool allowPrintToArchive = true;
    QString pdfFileName;
    QString archiveFileName;
};

// The setup a report's settings start the dialog with.
PrintSetup printSetupFor(const ReportSettings& settings, int pageCount);

// The print dialog hook: returns false to cancel. The default is the engine's own dialog below;
// an application installs its own to route the choice through its user-interaction layer.
using PrintDialog = std::function<bool(PrintSetup& setup)>;
void setPrintDialog(PrintDialog dialog);  // empty restores the default
bool runPrintDialog(PrintSetup& setup);

// The engine's own print dialog, modal: printer, page range, copies, output to a file.
bool execPrintDialog(PrintSetup& setup, QWidget* parent = nullptr);

// Sends a generated document where `setup` says. Throws Error when the file output is not
// allowed by the settings or names no file, or when the printer cannot start.
void outputDocument(const Document& document, const ReportSettings& settings,
                    const PrintSetup& setup);

// Prints a generated document, through the print dialog when asked.
bool printDocument(const Document& document, const ReportSettings& settings, bool showDialog);

}  // namespace report
