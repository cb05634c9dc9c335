// The report as a worksheet of data, built from the bands as they print (a BandListener).
//
// Columns are the detail band's text components, in the band's order, with the page header's
// labels over them as the heading row. Each printed band gives one row per line of its texts:
//   - detail rows hold every column's value, typed (numbers, dates, text whole);
//   - header bands (page header, title, group header) write their lines from the first column
//     on; the page header prints once, before the headings (page footers and headers of later
//     pages are not data);
//   - footer bands (group footer, summary) put each value in the column of the field it shows
//     or sums, else in the column under its printed position, so totals stand under the
//     values they add up.
// A sub-report is a table of its own: its detail components are its columns from the first
// sheet column on, its title's labels their headings, and its rows follow the row of the band
// that holds it, after a blank row. So blocks printed side by side below the totals (targets
// beside an analysis) come one below the other: one sheet reads top to bottom as the report
// does, and the autofilter, which covers the main table's rows only, is not disturbed by them.
#pragma once

#include <QRectF>
#include <map>
#include <unordered_map>
#include <vector>

#include "report/generator.h"
#include "report/xlsx_workbook.h"

namespace report {

class SheetBuilder : public BandListener {
public:
    SheetBuilder(XlsxWorkbook& book, int sheet);

    void bandStarted(const Band& band, const Report& report, int depth,
                     bool pageFurniture) override;
    void valuePrinted(const PrintedValue& value) override;
    void bandEnded() override;

    // Column widths from the content, panes frozen under the headings, the autofilter; printed
    // as the report's pages lie, headings repeated.
    void finish(bool landscape);

private:
    struct Column {
        const TextComponent* component;
        QString field;  // lower case; empty for components that show no field
        double left, right;
    };
    struct Table {
        std::vector<Column> columns;
        std::unordered_map<const Component*, int> headings;       // heading label -> column
        std::unordered_map<const Component*, int> groupHeadings;  // spanning label -> column
        int columnOf(const TextComponent& component) const;
        int columnOfField(const QString& field) const;
        int columnAt(double x) const;  // the column under x, else the nearest
    };
    struct Row {
        std::map<int, PrintedValue> cells;
        bool detail = false;   // a row of the main table
        bool heading = false;  // the main table's headings
    };
    struct Frame {
        const Band* band;
        const Table* table;
        int depth;
        bool ignored;
        size_t slot;  // where its rows go among the pending ones
        std::vector<PrintedValue> values;
        const Report* lastChild = nullptr;
    };

    const Table& table(const Report& report);
    void mapGeometry(const Band& band);
    std::vector<Row> rowsOf(const Frame& frame) const;
    void flush();
    void write(int row, int column, const PrintedValue& value, bool detail);

    XlsxWorkbook& book_;
    int sheet_;
    std::unordered_map<const Report*, Table> tables_;
    std::unordered_map<const Component*, QRectF> geometry_;  // in band millimetres
    std::unordered_map<const Band*, bool> mapped_;
    std::vector<Frame> stack_;
    std::vector<std::vector<Row>> pending_;
    bool pageHeaderDone_ = false;
    int nextRow_ = 0;
    int headingRow_ = -1;
    int lastDetailRow_ = -1;
    int mainColumns_ = 0;
    std::map<int, qsizetype> widths_;
};

}  // namespace report
