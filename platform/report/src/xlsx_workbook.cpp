#include "report/xlsx_workbook.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "report/error.h"
#include "report/output_target.h"
#include "zip_entry_replace.h"

namespace report {

const QString XlsxWorkbook::cutMarker = QStringLiteral(" […]");

namespace {

// The name the document properties give as author and company.
const char* const kSystemName = "KESTRAVA Software";

// libxlsxwriter prints numbers with the C library, which follows LC_NUMERIC: under a locale
// with a decimal comma "5925.01" would be written as "5925,01". Every call into the writer runs
// in this scope, which gives the calling thread the C locale and gives back exactly the one it
// had; setlocale() would change the whole process.
class CNumericScope {
public:
    CNumericScope() : previous_(uselocale(cLocale())) {}
    ~CNumericScope() { uselocale(previous_); }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t previous_;
};

// libxlsxwriter reports its failures on the standard error output, over several lines. While
// it closes a workbook that output goes to a scratch file instead: on failure its system error
// joins our one-line message; anything else written there meanwhile (another thread's output)
// is passed on afterwards. The redirection is process-wide but lasts only for the close.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        saved_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(scratch_), STDERR_FILENO);
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture; returns the library's own lines and passes the others on.
    QString finish() {
        QString library;
        if (saved_ < 0) return library;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        std::rewind(scratch_);
        QFile captured;
        if (captured.open(scratch_, QIODevice::ReadOnly)) {
            while (!captured.atEnd()) {
                const QByteArray line = captured.readLine();
                if (line.startsWith("[ERROR]") || line.startsWith("[WARNING]"))
                    library += QString::fromLocal8Bit(line).trimmed() + QLatin1Char(' ');
                else
                    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
            }
            captured.close();
        }
        std::fclose(scratch_);
        scratch_ = nullptr;
        return library.trimmed();
    }

private:
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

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

bool allowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Flushes a file's data to the disk.
bool syncFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself is done
    ::close(fd);
}

// libxlsxwriter names another program as the one that wrote the file, with that program's
// version; the extended properties name this system instead and carry no version.
QByteArray namingThisSystem(const QByteArray& applicationXml) {
    QString xml = QString::fromUtf8(applicationXml);
    xml.replace(QRegularExpression(QStringLiteral("<Application>[^<]*</Application>")),
                QStringLiteral("<Application>%1</Application>").arg(QLatin1String(kSystemName)));
    xml.remove(QRegularExpression(QStringLiteral("<AppVersion>[^<]*</AppVersion>")));
    return xml.toUtf8();
}

void nameThisSystemIn(const QString& workbookFile) {
    QFile file(workbookFile);
    if (!file.open(QIODevice::ReadWrite)) throw Error(file.errorString());
    const QByteArray edited =
        replaceZipEntry(file.readAll(), QByteArrayLiteral("docProps/app.xml"), namingThisSystem);
    if (!file.resize(0) || !file.seek(0) || file.write(edited) != edited.size() || !file.flush())
        throw Error(file.errorString());
}

}  // namespace

QString XlsxWorkbook::cellText(const QString& text) {
    qsizetype surrogatePairs = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) ++surrogatePairs, ++i;
    const bool cut = text.size() - surrogatePairs > maxTextLength;
    const qsizetype room = maxTextLength - cutMarker.size();
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), maxTextLength * 2));
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++characters) {
        if (cut && characters == room) return out + cutMarker;
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || !allowedInXml(c.unicode())) {
            out += QChar(0xFFFD);  // also a lone half of a surrogate pair
        } else {
            out += c;
        }
    }
    return out;
}

struct XlsxWorkbook::Impl {
    QString path;
    QTemporaryFile temporary;
    lxw_workbook* workbook = nullptr;
    std::vector<lxw_worksheet*> sheets;
    std::vector<std::map<int, double>> widths;
    std::vector<std::pair<CellStyle, lxw_format*>> formats;
    QByteArray title, subject;

    [[noreturn]] void fail(QString reason) const {
        reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
        throw Error(QStringLiteral("Cannot write the spreadsheet \"%1\": %2").arg(path, reason));
    }
    // libxlsxwriter's errors, with the system's reason where a file operation failed.
    // `printed`: what the library wrote on the standard error output meanwhile.
    void check(lxw_error error, const QString& printed = QString()) const {
        if (error == LXW_NO_ERROR) return;
        QString reason = QString::fromUtf8(lxw_strerror(error)).trimmed();
        static const QLatin1String systemError("System error = ");
        const qsizetype at = printed.lastIndexOf(systemError);
        if (at >= 0)
            reason += QStringLiteral(" (%1)").arg(
                printed.mid(at + systemError.size()).section(QLatin1String(" ["), 0, 0).trimmed());
        fail(reason);
    }
    lxw_worksheet* sheet(int index) const {
        if (index < 0 || index >= static_cast<int>(sheets.size()))
            fail(QStringLiteral("no worksheet %1").arg(index));
        return sheets[static_cast<size_t>(index)];
    }
    void checkCell(int row, int column) const {
        if (row < 0 || row >= static_cast<int>(LXW_ROW_MAX) || column < 0 ||
            column >= static_cast<int>(LXW_COL_MAX))
            fail(QStringLiteral("cell %1,%2 is outside a worksheet").arg(row).arg(column));
    }
    // The writer's format for a style, made once; nullptr for the default look.
    lxw_format* format(const CellStyle& style) {
        if (style == CellStyle{}) return nullptr;
        for (const auto& [known, format] : formats)
            if (known == style) return format;
        lxw_format* f = workbook_add_format(workbook);
        if (!style.numberFormat.isEmpty())
            format_set_num_format(f, style.numberFormat.toUtf8().constData());
        if ((style.color & 0xffffff) != 0) format_set_font_color(f, style.color & 0xffffff);
        if (qAlpha(style.fill) > 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, style.fill & 0xffffff);
        }
        if (style.bold) format_set_bold(f);
        formats.emplace_back(style, f);
        return f;
    }
};

XlsxWorkbook::XlsxWorkbook(const QString& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    refuseNonRegularTarget(path);
    const QFileInfo target(path);
    // Beside the target, so that the rename stays within one file system.
    impl_->temporary.setFileTemplate(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!impl_->temporary.open()) impl_->fail(impl_->temporary.errorString());
    impl_->temporary.close();  // the name stays reserved; the writer replaces the empty file
    const QByteArray file = QFile::encodeName(impl_->temporary.fileName());
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    // the writer's own scratch files on the target's file system, not in a small /tmp
    options.tmpdir = const_cast<char*>(folder.constData());
    const CNumericScope c;
    impl_->workbook = workbook_new_opt(file.constData(), &options);
    if (!impl_->workbook) impl_->fail(QStringLiteral("the workbook could not be created"));
    setProperties(QString(), QString());
}

XlsxWorkbook::~XlsxWorkbook() {
    // Closing writes the temporary file, which the temporary object then removes.
    if (!impl_->workbook) return;
    const CNumericScope c;
    const StderrCapture quiet;  // an abandoned workbook's failure to close is no news
    workbook_close(impl_->workbook);
}

QString XlsxWorkbook::path() const {
    return impl_->path;
}

void XlsxWorkbook::setProperties(const QString& title, const QString& subject) {
    impl_->title = cellText(title).toUtf8();
    impl_->subject = cellText(subject).toUtf8();
    lxw_doc_properties properties{};
    properties.title = impl_->title.isEmpty() ? nullptr : impl_->title.data();
    properties.subject = impl_->subject.isEmpty() ? nullptr : impl_->subject.data();
    properties.author = const_cast<char*>(kSystemName);
    properties.company = const_cast<char*>(kSystemName);
    const CNumericScope c;
    impl_->check(workbook_set_properties(impl_->workbook, &properties));
}

int XlsxWorkbook::addSheet(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    const CNumericScope c;
    lxw_worksheet* sheet =
        workbook_add_worksheet(impl_->workbook, name.isEmpty() ? nullptr : utf8.constData());
    // a setting, not the file: the message names the sheet (the catalogue's own key)
    if (!sheet) throw Error(QStringLiteral("Invalid worksheet name \"%1\"").arg(name));
    impl_->sheets.push_back(sheet);
    impl_->widths.emplace_back();
    return static_cast<int>(impl_->sheets.size()) - 1;
}

void XlsxWorkbook::writeText(int sheet, int row, int column, const QString& text,
                             const CellStyle& style) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(row, column);
    if (text.isEmpty()) return;
    const QByteArray utf8 = cellText(text).toUtf8();
    const CNumericScope c;
    impl_->check(worksheet_write_string(target, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), utf8.constData(),
                                        impl_->format(style)));
}

void XlsxWorkbook::writeNumber(int sheet, int row, int column, double value,
                               const CellStyle& style) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(row, column);
    if (!std::isfinite(value)) return;
    // 15 significant digits, as spreadsheets show numbers: a sum's binary noise
    // (6925.610000000001) is not written
    const double shown = QByteArray::number(value, 'g', 15).toDouble();
    const CNumericScope c;
    impl_->check(worksheet_write_number(target, static_cast<lxw_row_t>(row),
                                        static_cast<lxw_col_t>(column), shown,
                                        impl_->format(style)));
}

void XlsxWorkbook::writeDateTime(int sheet, int row, int column, const QDateTime& value,
                                 const CellStyle& style) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(row, column);
    if (!value.isValid()) return;
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime cell{d.year(), d.month(),  d.day(),
                      t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    CellStyle dated = style;
    if (dated.numberFormat.isEmpty())
        dated.numberFormat =
            t == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
    const CNumericScope c;
    impl_->check(worksheet_write_datetime(target, static_cast<lxw_row_t>(row),
                                          static_cast<lxw_col_t>(column), &cell,
                                          impl_->format(dated)));
}

double XlsxWorkbook::columnWidth(int sheet, int column) const {
    impl_->sheet(sheet);
    const auto& widths = impl_->widths[static_cast<size_t>(sheet)];
    const auto found = widths.find(column);
    return found == widths.end() ? defaultColumnWidth : found->second;
}

void XlsxWorkbook::setColumnWidth(int sheet, int column, double width) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(0, column);
    const CNumericScope c;
    impl_->check(worksheet_set_column(target, static_cast<lxw_col_t>(column),
                                      static_cast<lxw_col_t>(column), width, nullptr));
    impl_->widths[static_cast<size_t>(sheet)][column] = width;
}

void XlsxWorkbook::freezePanes(int sheet, int row, int column) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(row, column);
    const CNumericScope c;
    worksheet_freeze_panes(target, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void XlsxWorkbook::autoFilter(int sheet, int firstRow, int firstColumn, int lastRow,
                              int lastColumn) {
    lxw_worksheet* target = impl_->sheet(sheet);
    impl_->checkCell(firstRow, firstColumn);
    impl_->checkCell(lastRow, lastColumn);
    const CNumericScope c;
    impl_->check(worksheet_autofilter(
        target, static_cast<lxw_row_t>(firstRow), static_cast<lxw_col_t>(firstColumn),
        static_cast<lxw_row_t>(lastRow), static_cast<lxw_col_t>(lastColumn)));
}

void XlsxWorkbook::setPrintLayout(int sheet, bool landscape, int repeatedRow) {
    lxw_worksheet* target = impl_->sheet(sheet);
    const CNumericScope c;
    if (landscape) worksheet_set_landscape(target);
    worksheet_fit_to_pages(target, 1, 0);
    if (repeatedRow >= 0)
        impl_->check(worksheet_repeat_rows(target, 0, static_cast<lxw_row_t>(repeatedRow)));
}

void XlsxWorkbook::save() {
    if (!impl_->workbook) impl_->fail(QStringLiteral("the workbook was already saved"));
    lxw_workbook* workbook = impl_->workbook;
    impl_->workbook = nullptr;
    {
        const CNumericScope c;
        StderrCapture capture;
        const lxw_error error = workbook_close(workbook);
        impl_->check(error, capture.finish());
    }
    try {
        nameThisSystemIn(impl_->temporary.fileName());
    } catch (const Error& e) {
        impl_->fail(e.message());
    }
    const QByteArray from = QFile::encodeName(impl_->temporary.fileName());
    if (!syncFile(from)) impl_->fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary file is private (0600); the workbook gets a new file's usual permissions.
    if (::chmod(from.constData(), 0666 & ~currentUmask()) != 0)
        impl_->fail(QStringLiteral("the file permissions could not be set"));
    refuseNonRegularTarget(impl_->path);  // it may have turned into one meanwhile
    const QByteArray to = QFile::encodeName(impl_->path);
    if (std::rename(from.constData(), to.constData()) != 0)
        impl_->fail(QStringLiteral("the file could not be put in place (%1)")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    impl_->temporary.setAutoRemove(false);
    syncFolder(QFileInfo(impl_->path).absolutePath());
}

}  // namespace report
