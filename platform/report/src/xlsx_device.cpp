// Spreadsheet output: the report's text laid out on a grid. Columns are the distinct left
// edges of the printed texts, rows the distinct lines of each page; numbers stay numbers.
// Page headers print once (from the first page), page footers not at all.
#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <set>

#include "report/output.h"

namespace report {
namespace {

bool wanted(const TextItem& t, int pageIndex, double pageHeight) {
    if (!t.pageFrame) return true;
    return pageIndex == 0 && t.box.top() < pageHeight / 2;  // first page's header only
}

long columnKey(const TextItem& t) {
    return std::lround(t.box.left());
}

struct WorkbookCloser {
    lxw_workbook* workbook;
    ~WorkbookCloser() {
        if (workbook) workbook_close(workbook);
    }
};

}  // namespace

void writeXlsx(const Document& document, const QString& path, const ReportSettings& settings) {
    std::set<long> lefts;
    for (int p = 0; p < document.pageCount(); ++p) {
        for (const PageItem& item : document.page(p).items)
            if (const auto* t = std::get_if<TextItem>(&item))
                if (wanted(*t, p, document.pageHeight())) lefts.insert(columnKey(*t));
    }
    std::map<long, lxw_col_t> columns;
    for (long left : lefts) columns.emplace(left, static_cast<lxw_col_t>(columns.size()));

    const QByteArray file = path.toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    WorkbookCloser closer{workbook_new_opt(file.constData(), &options)};
    if (!closer.workbook)
        throw Error(QStringLiteral("Cannot write the spreadsheet \"%1\"").arg(path));
    const QByteArray sheetName = settings.xlsx.worksheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(closer.workbook, sheetName.constData());
    if (!sheet)
        throw Error(
            QStringLiteral("Invalid worksheet name \"%1\"").arg(settings.xlsx.worksheetName));
    const QByteArray title = settings.xlsx.title.toUtf8();
    const QByteArray subject = settings.xlsx.subject.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(title.constData());
    properties.subject = const_cast<char*>(subject.constData());
    workbook_set_properties(closer.workbook, &properties);

    lxw_row_t row = 0;
    for (int p = 0; p < document.pageCount(); ++p) {
        // lines of the page, top to bottom; each holds its cells by column
        std::map<long, std::map<lxw_col_t, const TextItem*>> lines;
        const Page page = document.page(p);
        for (const PageItem& item : page.items) {
            const auto* t = std::get_if<TextItem>(&item);
            if (!t || !wanted(*t, p, document.pageHeight())) continue;
            const long lineKey = std::lround(t->box.top() * 2);  // half-millimetre rows
            auto& cells = lines[lineKey];
            const lxw_col_t col = columns.at(columnKey(*t));
            if (!cells.count(col)) cells[col] = t;
        }
        for (const auto& [key, cells] : lines) {
            for (const auto& [col, t] : cells) {
                lxw_error error;
                if (t->number && std::isfinite(*t->number)) {
                    error = worksheet_write_number(sheet, row, col, *t->number, nullptr);
                } else {
                    const QByteArray text =
                        (t->pageTokens
                             ? resolvePageTokens(t->text, p + 1, document.pageCount(), true)
                             : t->text)
                            .toUtf8();
                    error = worksheet_write_string(sheet, row, col, text.constData(), nullptr);
                }
                if (error != LXW_NO_ERROR)
                    throw Error(QStringLiteral("Cannot write the spreadsheet \"%1\": %2")
                                    .arg(path, QString::fromUtf8(lxw_strerror(error))));
            }
            ++row;
        }
    }
    lxw_workbook* workbook = closer.workbook;
    closer.workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("Cannot write the spreadsheet \"%1\": %2")
                        .arg(path, QString::fromUtf8(lxw_strerror(error))));
}

}  // namespace report
