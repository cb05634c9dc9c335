#include "report/xlsx_workbook.h"

#include <sys/stat.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "report/error.h"

namespace report {
namespace {

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(mask);
            }
        }
    }
    return 022;
}

}  // namespace

struct XlsxWorkbook::Impl {
    QString path;
    QTemporaryFile temporary;
    lxw_workbook* workbook = nullptr;
    std::vector<lxw_worksheet*> sheets;
    std::vector<std::map<int, double>> widths;
    lxw_format* dateFormat = nullptr;
    lxw_format* dateTimeFormat = nullptr;

    [[noreturn]] void fail(const QString& reason) const {
        throw Error(QStringLiteral("Cannot write the spreadsheet \"%1\": %2").arg(path, reason));
    }
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) fail(QString::fromUtf8(lxw_strerror(error)));
    }
    lxw_worksheet* sheet(int index) const {
        if (index < 0 || index >= static_cast<int>(sheets.size()))
            fail(QStringLiteral("no worksheet %1").arg(index));
        return sheets[static_cast<size_t>(index)];
    }
    static void checkCell(const Impl& self, int row, int column) {
        if (row < 0 || row >= static_cast<int>(LXW_ROW_MAX) || column < 0 ||
            column >= static_cast<int>(LXW_COL_MAX))
            self.fail(QStringLiteral("cell %1,%2 is outside a worksheet").arg(row).arg(column));
    }
};

XlsxWorkbook::XlsxWorkbook(const QString& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    const QFileInfo target(path);
    // Beside the target, so that the rename stays within one file system.
    impl_->temporary.setFileTemplate(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!impl_->temporary.open()) impl_->fail(impl_->temporary.errorString());
    impl_->temporary.close();  // the name stays reserved; the writer replaces the empty file
    const QByteArray file = QFile::encodeName(impl_->temporary.fileName());
    impl_->workbook = workbook_new(file.constData());
    if (!impl_->workbook) impl_->fail(QStringLiteral("the workbook could not be created"));
    impl_->dateFormat = workbook_add_format(impl_->workbook);
    format_set_num_format(impl_->dateFormat, "dd/mm/yyyy");
    impl_->dateTimeFormat = workbook_add_format(impl_->workbook);
    format_set_num_format(impl_->dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
}

XlsxWorkbook::~XlsxWorkbook() {
    // Closing writes the temporary file, which the temporary object then removes.
    if (impl_->workbook) workbook_close(impl_->workbook);
}

QString XlsxWorkbook::path() const {
    return impl_->path;
}

int XlsxWorkbook::addSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet* sheet =
        workbook_add_worksheet(impl_->workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet) impl_->fail(QStringLiteral("invalid worksheet name \"%1\"").arg(name));
    impl_->sheets.push_back(sheet);
    impl_->widths.emplace_back();
    return static_cast<int>(impl_->sheets.size()) - 1;
}

void XlsxWorkbook::writeText(int sheet, int row, int column, const QString& text) {
    lxw_worksheet* target = impl_->sheet(sheet);
    Impl::checkCell(*impl_, row, column);
    const QByteArray utf8 = text.toUtf8();
    impl_->check(worksheet_write_string(target, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), utf8.constData(), nullptr));
}

void XlsxWorkbook::writeNumber(int sheet, int row, int column, double value) {
    lxw_worksheet* target = impl_->sheet(sheet);
    Impl::checkCell(*impl_, row, column);
    if (!std::isfinite(value)) return;
    impl_->check(worksheet_write_number(target, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), value, nullptr));
}

void XlsxWorkbook::writeDateTime(int sheet, int row, int column, const QDateTime& value) {
    lxw_worksheet* target = impl_->sheet(sheet);
    Impl::checkCell(*impl_, row, column);
    if (!value.isValid()) return;
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime cell{d.year(), d.month(),  d.day(),
                      t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    const bool midnight = t == QTime(0, 0);
    impl_->check(worksheet_write_datetime(target, static_cast<lxw_row_t>(row),
                                          static_cast<lxw_col_t>(column), &cell,
                                          midnight ? impl_->dateFormat : impl_->dateTimeFormat));
}

double XlsxWorkbook::columnWidth(int sheet, int column) const {
    impl_->sheet(sheet);
    const auto& widths = impl_->widths[static_cast<size_t>(sheet)];
    const auto found = widths.find(column);
    return found == widths.end() ? defaultColumnWidth : found->second;
}

void XlsxWorkbook::setColumnWidth(int sheet, int column, double width) {
    lxw_worksheet* target = impl_->sheet(sheet);
    Impl::checkCell(*impl_, 0, column);
    impl_->check(worksheet_set_column(target, static_cast<lxw_col_t>(column),
                                      static_cast<lxw_col_t>(column), width, nullptr));
    impl_->widths[static_cast<size_t>(sheet)][column] = width;
}

void XlsxWorkbook::save() {
    if (!impl_->workbook) impl_->fail(QStringLiteral("the workbook was already saved"));
    lxw_workbook* workbook = impl_->workbook;
    impl_->workbook = nullptr;
    impl_->check(workbook_close(workbook));
    const QByteArray from = QFile::encodeName(impl_->temporary.fileName());
    // The temporary file is private (0600); the workbook gets a new file's usual permissions.
    if (::chmod(from.constData(), 0666 & ~currentUmask()) != 0)
        impl_->fail(QStringLiteral("the file permissions could not be set"));
    const QByteArray to = QFile::encodeName(impl_->path);
    if (std::rename(from.constData(), to.constData()) != 0)
        impl_->fail(QStringLiteral("the file could not be put in place"));
    impl_->temporary.setAutoRemove(false);
}

}  // namespace report
