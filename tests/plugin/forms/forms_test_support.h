// Helpers of the forms' tests: readable Qt strings in failure messages, a sample report.
#pragma once

#include <QString>
#include <ostream>

#include "report/layout.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// A one-page report with a title.
struct TitleReport {
    TitleReport() {
        report.settings.paperWidth = 210;
        report.settings.paperHeight = 100;
        report.detail.height = 10;
        auto& title = report.detail.add<report::Label>(QStringLiteral("Title"));
        title.caption = QStringLiteral("Fretes sobre Compras");
        title.setGeometry(0, 0, 120, 8);
    }
    report::Report report;
};
