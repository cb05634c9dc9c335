// Helpers shared by the report engine's tests: page texts, external PDF tools, temp paths.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

#include "artefacts.h"
#include "report/document.h"

// Readable QString values in GoogleTest messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace report::test {

// Texts of one page in painting order, page tokens resolved.
inline QStringList pageTexts(const Document& doc, int index) {
    QStringList out;
    for (const PageItem& item : doc.page(index).items)
        if (const auto* t = std::get_if<TextItem>(&item))
            out << (t->pageTokens
                        ? resolvePageTokens(t->text, index + 1, doc.pageCount(), doc.complete())
                        : t->text);
    return out;
}

inline QStringList allTexts(const Document& doc) {
    QStringList out;
    for (int i = 0; i < doc.pageCount(); ++i) out << pageTexts(doc, i);
    return out;
}

// The first text item equal to `text` on a page, or nullptr.
inline std::optional<TextItem> findText(const Document& doc, int index, const QString& text) {
    for (const PageItem& item : doc.page(index).items)
        if (const auto* t = std::get_if<TextItem>(&item))
            if (t->text == text) return *t;
    return std::nullopt;
}

// Runs a command-line tool and returns its standard output (empty on failure).
inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// qpdf's independent structure check of a PDF file: empty when the file is clean (no error and
// no warning), else what qpdf says.
inline QString qpdfCheckFailure(const QString& pdf) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    if (!p.waitForFinished(120000)) return QStringLiteral("qpdf did not run");
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
        !out.contains(QStringLiteral("No syntax or stream encoding errors found")))
        return out.isEmpty() ? QStringLiteral("qpdf failed") : out;
    return QString();
}

inline QString pdfPageText(const QString& pdf, int pageNo) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pageNo),
                QStringLiteral("-l"), QString::number(pageNo), pdf, QStringLiteral("-")});
}

inline int pdfPageCount(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Where a test may leave files to look at afterwards.
inline QString artefactDir() {
    return testsupport::artefactDir(QStringLiteral("report"));
}

}  // namespace report::test
