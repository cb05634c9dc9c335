// Spreadsheet workbook writer (Office Open XML, .xlsx) over libxlsxwriter: worksheets in the
// order they are added, text, number and date cells, column widths. The workbook is written to
// a temporary file beside the target and renamed over it only once complete, so a failure
// never leaves a partial file or harms an existing one.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace report {

class XlsxWorkbook {
public:
    static constexpr double defaultColumnWidth = 8.43;  // characters, as spreadsheets show it

    // Reserves the temporary file beside `path`; throws Error when that folder cannot take it.
    explicit XlsxWorkbook(const QString& path);
    // Discards everything unless save() succeeded.
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    QString path() const;

    // Appends a worksheet and returns its index; an empty name takes the writer's default
    // ("Sheet1", "Sheet2", ... by position). Throws Error on an invalid or repeated name.
    int addSheet(const QString& name = QString());

    // Cells, 0-based. Dates carry a date format ("dd/mm/yyyy", with " hh:mm:ss" when the time
    // is not midnight); an invalid date-time or a non-finite number leaves the cell empty.
    void writeText(int sheet, int row, int column, const QString& text);
    void writeNumber(int sheet, int row, int column, double value);
    void writeDateTime(int sheet, int row, int column, const QDateTime& value);

    double columnWidth(int sheet, int column) const;
    void setColumnWidth(int sheet, int column, double width);

    // Completes the workbook and puts it in place of `path`; throws Error on failure.
    void save();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace report
