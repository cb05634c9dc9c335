// A shared object that links the report libraries as the plug-in does and uses them: a report
// generated, written as a PDF (with the writer's second thread), shown in a page viewer.
#include <QImage>
#include <QString>

#include "report/generator.h"
#include "report/output.h"
#include "report/viewer.h"

extern "C" __attribute__((visibility("default"))) int reportProbeRun(const char* pdfPath) {
    try {
        report::MemoryPipeline rows(
            QStringLiteral("Rows"),
            {{"NAME", report::FieldType::String, 40},
             {"VALUE", report::FieldType::Float, 0, report::HAlign::Right}});
        for (int i = 0; i < 200; ++i) rows.addRow({QStringLiteral("Linha %1").arg(i), i * 1.5});
        report::Report r(QStringLiteral("Probe"));
        r.pipeline = &rows;
        r.detail.height = 5;
        auto& name = r.detail.add<report::DBText>(QStringLiteral("Name"));
        name.field = QStringLiteral("NAME");
        name.setGeometry(0, 0, 60, 4);
        auto& value = r.detail.add<report::DBText>(QStringLiteral("Value"));
        value.field = QStringLiteral("VALUE");
        value.displayFormat = QStringLiteral("#,0.00;-#,0.00");
        value.setGeometry(70, 0, 30, 4);
        std::shared_ptr<report::Document> document = report::generate(r);
        report::writePdf(*document, QString::fromUtf8(pdfPath), r.settings);
        report::PageViewer viewer;
        viewer.setDocument(document);
        viewer.resize(800, 600);
        viewer.show();
        return viewer.renderPage(1, 1.0).isNull() ? -1 : document->pageCount();
    } catch (const report::Error&) {
        return -1;
    }
}
