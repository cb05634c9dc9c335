// Spreadsheet output: the report generated once more with a SheetBuilder listening to its
// bands, into one worksheet named as the settings say.
#include "report/generator.h"
#include "report/interruption.h"
#include "report/output.h"
#include "report/xlsx_workbook.h"
#include "sheet_builder.h"

namespace report {

void writeXlsx(Report& report, const QString& path) {
    const XlsxOptions& options = report.settings.xlsx;
    XlsxWorkbook book(path);
    book.setProperties(options.title, options.subject);
    SheetBuilder builder(book, book.addSheet(options.worksheetName));
    GenerationObserver observer;
    observer.bands = &builder;
    observer.cancelled = interruptionRequested;
    auto document = makeDocument(report);
    generate(report, *document, observer);
    throwIfInterrupted();
    builder.finish(report.settings.orientation == Orientation::Landscape);
    book.save();
}

}  // namespace report
