/*
 * Sends a report to the device named in its settings, whatever the letter case of that name. The
 * screen gets a modal preview that generates the pages itself; the other devices generate the
 * document first and then print, write or archive it. File devices return true or leave by an
 * exception, while the preview returns what its generation reported.
 */
#include "report/output.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

#include "report/generator.h"
#include "report/viewer.h"

namespace report {
namespace {

bool is(const QString& device, const char* name) {
    return device.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The "Screen" device without a window of the caller's: a plain modal preview.
bool preview(Report& report) {
    QDialog dialog;
    dialog.setWindowTitle(report.settings.documentName);
    dialog.resize(1000, 700);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* viewer = new PageViewer(&dialog);
    layout->addWidget(viewer);
    viewer->setReport(&report);
    bool completed = false;
    // The timer fires once exec() runs the event loop, so generation starts inside the open
    // dialog; if it never finishes, completed stays false.
    QTimer::singleShot(0, viewer, [&] { completed = viewer->generate(); });
    dialog.exec();
    return completed;
}

}  // namespace

bool print(Report& report) {
    const ReportSettings& s = report.settings;
    const QString& device = s.deviceType;
    if (is(device, "Screen")) return preview(report);
    if (is(device, "Printer")) {
        auto document = generate(report);
        return printDocument(*document, s, s.showPrintDialog);
    }
    if (is(device, "PDFFile")) {
        auto document = generate(report);
        writePdf(*document, expandPathMacros(s.outputFileName), s);
        return true;
    }
    if (is(device, "XLSXFile")) {
        auto document = generate(report);
        writeXlsx(*document, expandPathMacros(s.outputFileName), s);
        return true;
    }
    if (is(device, "ArchiveFile")) {
        // Tested before generating, so that a refused report costs no work.
        if (!s.allowPrintToArchive)
            throw Error(QStringLiteral("This report does not allow archiving"));
        auto document = generate(report);
        document->saveArchive(expandPathMacros(s.archiveFileName));
        return true;
    }
    throw Error(QStringLiteral("Unknown output device \"%1\"").arg(device));
}

}  // namespace report
