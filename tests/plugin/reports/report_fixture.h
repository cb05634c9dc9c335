// The report's tests: the library loaded with the freight fixture and its small month,
// a run of the report from plain parameter values, and readers of what it printed (the
// engine's page display lists and the PDF's text through pdftotext).
#pragma once

#include <QStringList>
#include <memory>

#include "plugin_fixture.h"
#include "report/document.h"
#include "reports/freight_purchase/freight_report.h"

namespace report_test {

// March 2025, every company and carrier, order "Data e Placa", both options as given.
rel_frete_compra::Parametros marco(bool resumo = true, bool quebra = false);

class FreightReport : public plugin_test::LoadedLibrary {
protected:
    FreightReport();

    // Runs the statements of a script through the host's connection, as vorka-sql does.
    void runScript(const QString& path);

    // Prepares and generates the report.
    std::unique_ptr<report::Document> generate(const rel_frete_compra::Parametros& parametros);

    rel_frete_compra::RelFreteCompra dados;
};

// Each page's text lines: items of one line (boxes overlapping vertically) joined by one blank,
// left to right, page tokens resolved.
std::vector<QStringList> pageLines(const report::Document& document);

// The PDF written to `path` read back by pdftotext -layout, each line's runs of blanks folded to
// one; pages separated by a form feed line "\f".
QStringList pdfLines(const QString& path);

}  // namespace report_test
