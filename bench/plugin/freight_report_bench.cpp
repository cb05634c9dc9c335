// freight_report_bench [--db DIR] [--runs R]
// The freight report on a demo server (default: $VORKA_SERVER or the demo server of
// scripts/demo, with the deployment settings in the environment), for a month (March 2025) and
// a year (2025), every company and carrier, summary on, all measured in one run:
//   statement  the trips statement alone through the engine, every row read;
//   click      the Visualiza click's work up to the first page: the run (statement rebuilt,
//              parameters bound, Q_Relatorio opened) and the generation of page 1;
//   generation that click minus the run: the generation up to page 1;
//   pdf        the run, the whole generation and the PDF file;
//   xlsx       the run, the whole generation and the spreadsheet (engine's XLSX device).
// Prints medians and the ratios the report is held to: year click / year statement <= 1.25,
// year generation / month generation <= 1.5, year pdf / month pdf <= 25,
// year xlsx / year pdf <= 2.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "host_connection.h"
#include "host_options.h"
#include "report/generator.h"
#include "report/output.h"
#include "reports/freight_purchase/freight_report.h"
#include "reports/freight_purchase/statements.h"
#include "server/embedded_server.h"

namespace {

using rel_frete_compra::Parametros;

struct Times {
    double statement = 0, click = 0, generation = 0, pdf = 0, xlsx = 0;
    int rows = 0, pages = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Parametros period(const QDate& first, const QDate& last) {
    Parametros p;
    p.dataInicial = first;
    p.dataFinal = last;
    p.imprimeResumo = true;
    return p;
}

int statementAlone(const Parametros& p) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(rel_frete_compra::statementLines(rel_frete_compra::Statement::Relatorio) +
                 rel_frete_compra::linhasOrdenacao(p.ordem));
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
    query.paramByName(QStringLiteral("CODIGO_ENTIDADE")).setAsFloat(0);
    rel_frete_compra::ligaData(query.paramByName(QStringLiteral("DATA_INICIAL")), p.dataInicial);
    rel_frete_compra::ligaData(query.paramByName(QStringLiteral("DATA_FINAL")), p.dataFinal);
    query.paramByName(QStringLiteral("IMPRIME_RESUMO")).setAsString(QStringLiteral("S"));
    query.paramByName(QStringLiteral("QUEBRA_PAGINA")).setAsString(QStringLiteral("N"));
    query.open();
    int rows = 0;
    for (; !query.eof(); query.next()) ++rows;
    return rows;
}

Times measure(const Parametros& p, int runs, const QString& pdfPath, const QString& xlsxPath) {
    std::vector<double> statement, click, generation, pdf, xlsx;
    Times t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        t.rows = statementAlone(p);
        statement.push_back(timer.nsecsElapsed() / 1e9);

        {
            rel_frete_compra::RelFreteCompra dados;
            dados.abre();
            timer.restart();
            dados.prepara(p);
            const double run = timer.nsecsElapsed() / 1e9;
            auto document = report::makeDocument(dados.Rpt_Relatorio);
            report::GenerationObserver firstPage;
            firstPage.cancelled = [&] { return document->pageCount() >= 1; };
            report::generate(dados.Rpt_Relatorio, *document, firstPage);
            const double total = timer.nsecsElapsed() / 1e9;
            click.push_back(total);
            generation.push_back(total - run);
        }
        {
            rel_frete_compra::RelFreteCompra dados;
            dados.abre();
            timer.restart();
            dados.prepara(p);
            auto document = report::generate(dados.Rpt_Relatorio);
            report::writePdf(*document, pdfPath, dados.Rpt_Relatorio.settings);
            pdf.push_back(timer.nsecsElapsed() / 1e9);
            t.pages = document->pageCount();
        }
        {
            rel_frete_compra::RelFreteCompra dados;
            dados.abre();
            timer.restart();
            dados.prepara(p);
            report::writeXlsx(dados.Rpt_Relatorio, xlsxPath);
            xlsx.push_back(timer.nsecsElapsed() / 1e9);
        }
    }
    t.statement = median(statement);
    t.click = median(click);
    t.generation = median(generation);
    t.pdf = median(pdf);
    t.xlsx = median(xlsx);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    server::installEmbeddedServer();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString server = defaultServerDirectory();
    int runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db"))
            server = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    try {
        host::libraryLoad();
        HostConnection connection(server, 1);
        DBSync(0, connection.handle(), 0);
        QTemporaryDir dir;
        const Times month = measure(period(QDate(2025, 3, 1), QDate(2025, 3, 31)), runs,
                                    dir.filePath(QStringLiteral("month.pdf")),
                                    dir.filePath(QStringLiteral("month.xlsx")));
        const Times year = measure(period(QDate(2025, 1, 1), QDate(2025, 12, 31)), runs,
                                   dir.filePath(QStringLiteral("year.pdf")),
                                   dir.filePath(QStringLiteral("year.xlsx")));
        for (const auto& [name, t] : {std::pair{"month", month}, std::pair{"year", year}})
            std::printf(
                "%-5s %6d trips %5d pages: statement %.3f s, click to first page %.3f s "
                "(generation %.3f s), whole PDF %.3f s, whole XLSX %.3f s\n",
                name, t.rows, t.pages, t.statement, t.click, t.generation, t.pdf, t.xlsx);
        std::printf("year click / year statement       %.2f (target <= 1.25)\n",
                    year.click / year.statement);
        std::printf("year generation / month generation %.2f (target <= 1.5)\n",
                    year.generation / month.generation);
        std::printf("year PDF / month PDF               %.2f (target <= 25)\n",
                    year.pdf / month.pdf);
        std::printf("year XLSX / year PDF               %.2f (target <= 2)\n",
                    year.xlsx / year.pdf);
        LibExit();
        host::libraryUnload();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "freight_report_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
