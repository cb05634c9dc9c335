// Spreadsheet workbook writer (Office Open XML, .xlsx) over libxlsxwriter: worksheets in the
// order they are added, typed cells with styles, column widths, frozen panes and an autofilter.
//
// Numbers are written with the C conventions whatever the process or thread locale says. Texts
// are written whole up to the cell limit (longer ones are cut with a marker) and characters
// that XML forbids become U+FFFD, so the sheet stays well-formed.
//
// The workbook is written to a temporary file beside the target, synced and renamed over it
// only once complete: a failure leaves the previous target as it was and no temporary file.
// A target that exists and is not a regular file is refused. Errors are report::Error with
// one line, which takes in what libxlsxwriter itself would print on the standard error output.
#pragma once

#include <QDateTime>
#include <QRgb>
#include <QString>
#include <memory>

namespace report {

struct CellStyle {
    QString numberFormat;     // the spreadsheet's number format; empty: General
    QRgb color = 0xff000000;  // font colour
    QRgb fill = 0;            // alpha 0: no fill
    bool bold = false;
    bool operator==(const CellStyle&) const = default;
};

class XlsxWorkbook {
public:
    static constexpr double defaultColumnWidth = 8.43;  // characters, as spreadsheets show it
    static constexpr int maxTextLength = 32767;         // characters of one cell
    static const QString cutMarker;                     // ends a text cut at the cell limit

    // Reserves the temporary file beside `path`; throws Error when the target is no regular
    // file or that folder cannot take it.
    explicit XlsxWorkbook(const QString& path);
    // Discards everything unless save() succeeded.
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    QString path() const;

    // Title and subject of the document properties; the author and company name this system.
    void setProperties(const QString& title, const QString& subject);

    // Appends a worksheet and returns its index; an empty name takes the writer's default
    // ("Sheet1", "Sheet2", ... by position). Throws Error on an invalid or repeated name.
    int addSheet(const QString& name = QString());

    // Cells, 0-based. Dates without a number format of their style show "dd/mm/yyyy" (with
    // " hh:mm:ss" when the time is not midnight); an invalid date-time or a non-finite number
    // leaves the cell empty, and so does an empty text.
    void writeText(int sheet, int row, int column, const QString& text,
                   const CellStyle& style = {});
    void writeNumber(int sheet, int row, int column, double value, const CellStyle& style = {});
    void writeDateTime(int sheet, int row, int column, const QDateTime& value,
                       const CellStyle& style = {});

    double columnWidth(int sheet, int column) const;
    void setColumnWidth(int sheet, int column, double width);
    // Rows above `row` and columns left of `column` stay in view.
    void freezePanes(int sheet, int row, int column);
    void autoFilter(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Printed landscape or portrait, all columns on one page width, rows up to `repeatedRow`
    // repeated on every page (-1: none).
    void setPrintLayout(int sheet, bool landscape, int repeatedRow);

    // Completes the workbook and puts it in place of `path`; throws Error on failure.
    void save();

    // A text as a cell holds it: forbidden characters replaced, cut at the cell limit.
    static QString cellText(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace report
