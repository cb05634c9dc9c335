// Device dispatch over the screen, the printer and the file devices.
#include "report/print.h"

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
    QTimer::singleShot(0, viewer, [&] { completed = viewer->generate(); });
    dialog.exec();
    return completed;
}

}  // namespace

bool print(Report& report) {
    const ReportSettings& s = report.settings;
    if (is(s.deviceType, "Screen")) return preview(report);
    if (is(s.deviceType, "Printer")) {
        auto document = generate(report);
        return printDocument(*document, s, s.showPrintDialog);
    }
    printToFile(report);
    return true;
}

}  // namespace report
