/*
 * Loads the library on a server filled with one month of freight, runs the freight report on it
 * and turns the result into plain lines of text for the tests to compare. The constructor fills
 * the server and sets the company before the library gets the connection, and opens dados last. A
 * test then calls generate, which prepares dados before laying out the document. The text can be
 * read from the display lists with pageLines, or from a written PDF with pdfLines.
 */
#include "report_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

#include "host/exports.h"
#include "report/generator.h"

namespace report_test {

rel_frete_compra::Parametros marco(bool resumo, bool quebra) {
    rel_frete_compra::Parametros p;
    p.dataInicial = QDate(2025, 3, 1);
    p.dataFinal = QDate(2025, 3, 31);
    p.imprimeResumo = resumo;
    p.quebraPagina = quebra;
    return p;
}

FreightReport::FreightReport() {
    plugin_test::loadFreightMonth(server.directory());
    server.hostExec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:e); END;", {{"e", 1}});
    DBSync(0, server.hostHandle(), 0);
    dados.abre();
}

void FreightReport::runScript(const QString& path) {
    plugin_test::runScript(server.directory(), path);
}

std::unique_ptr<report::Document> FreightReport::generate(
    const rel_frete_compra::Parametros& parametros) {
    dados.prepara(parametros);
    return report::generate(dados.Rpt_Relatorio);
}

std::vector<QStringList> pageLines(const report::Document& document) {
    std::vector<QStringList> pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        std::vector<const report::TextItem*> texts;
        const report::Page page = document.page(i);
        for (const auto& item : page.items)
            if (const auto* t = std::get_if<report::TextItem>(&item)) texts.push_back(t);
        std::sort(texts.begin(), texts.end(),
                  [](const auto* a, const auto* b) { return a->box.top() < b->box.top(); });
        QStringList lines;
        for (size_t start = 0; start < texts.size();) {
            size_t end = start + 1;
            // The topmost item left sets the line's middle, and items whose top lies above it
            // join. With a box from 10 to 14, a top of 11.9 joins and one of 12 starts the next
            // line. The middle stays fixed while items join, so a line can't creep down the page.
            const double middle = texts[start]->box.center().y();
            while (end < texts.size() && texts[end]->box.top() < middle) ++end;
            std::vector<const report::TextItem*> line(texts.begin() + start, texts.begin() + end);
            std::sort(line.begin(), line.end(),
                      [](const auto* a, const auto* b) { return a->box.left() < b->box.left(); });
            QStringList words;
            for (const auto* t : line) {
                // Pages count from 0 here, but the printed number starts at 1.
                const QString text = t->pageTokens ? report::resolvePageTokens(
                                                         t->text, i + 1, document.pageCount(), true)
                                                   : t->text;
                if (!text.isEmpty()) words << text;
            }
            lines << words.join(u' ');
            start = end;
        }
        pages.push_back(lines);
    }
    return pages;
}

QStringList pdfLines(const QString& path) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"});
    pdftotext.waitForFinished(60000);
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    QStringList lines;
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    for (QString line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\n')) {
        // The form feed comes glued to the next page's first line. It must be split off before
        // trimmed(), which would drop it as white space.
        if (line.startsWith(u'\f')) {
            lines << QStringLiteral("\f");
            line.remove(0, 1);
        }
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

}  // namespace report_test
