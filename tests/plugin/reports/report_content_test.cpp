// What the report prints on the small month of freight_month.sql. Every expected value is
// worked out by hand from the fixture (the sums in the comments), never taken from the report.
#include <QRegularExpression>
#include <QTemporaryDir>

#include "report/output.h"
#include "report_fixture.h"
#include "ui/abort.h"

namespace report_test {
namespace {

using rel_frete_compra::Parametros;

class ReportContent : public FreightReport {
protected:
    // The PDF of a run, read back as text.
    QStringList pdfOf(const Parametros& parametros) {
        auto document = generate(parametros);
        const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
        report::writePdf(*document, path, dados.Rpt_Relatorio.settings);
        return pdfLines(path);
    }

    // Lines from the carrier's group header up to its "Valor Líquido" line.
    static QStringList carrierBlock(const QStringList& lines, const QString& carrier) {
        const qsizetype start =
            lines.indexOf(QRegularExpression(QStringLiteral("^Transportadora: %1 Telefone:.*")
                                                 .arg(QRegularExpression::escape(carrier))));
        const qsizetype end =
            lines.indexOf(QRegularExpression(QStringLiteral("^Valor Líquido .*")), start);
        if (start < 0 || end < 0) return {};
        return lines.mid(start, end - start + 1);
    }

    QTemporaryDir dir;
};

TEST_F(ReportContent, EachCarrierWithItsTripsTotalsEntriesAndNetValue) {
    const QStringList lines = pdfOf(marco(true, false));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("Empresa: Todas")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Período: 01/03/2025 a 31/03/2025")));

    // Expresso Pantaneiro: freight 1.350,00 + 2.450,50 = 3.800,50 over 21 + 32 = 53 heads,
    // 71,71 a head; entries -500,00 (debit) + 120,50 (credit) = -379,50; net 3.421,00.
    EXPECT_EQ(carrierBlock(lines, QStringLiteral("Expresso Pantaneiro ME")),
              QStringList({
                  "Transportadora: Expresso Pantaneiro ME Telefone: (67) 99876-5432",
                  "10/03/2025 AAA1A11 Truck 1234, 1235 João da Silva Fazenda Santa Rita Cuiabá MT "
                  "135 135 12 "
                  "6 18 21 1.350,00 64,29 10,00",
                  "20/03/2025 BBB2B22 Carreta Maria Souza Sítio Boa Vista Cuiabá MT 80 80 30 30 32 "
                  "2.450,50 76,58 30,63",
                  "Sub-total: Viagens: 2 12 36 48 53 3.800,50 71,71",
                  "Lançamentos Avulsos",
                  "Data Descricao Valor Observação",
                  "12/03/2025 Adiantamento de frete -500,00 Adiantamento na origem",
                  "25/03/2025 Bonificação 120,50 Prêmio de pontualidade",
                  "-379,50",
                  "Valor Líquido 3.421,00",
              }));
    // The next carrier, adjacent, has an entry of its own: 3.000,00 + 1.234,56 = 4.234,56 over
    // 52 heads, 81,43 a head; net 4.234,56 - 75,25 = 4.159,31. April's entry is outside.
    EXPECT_EQ(
        carrierBlock(lines, QStringLiteral("Transportes Rota do Gado Ltda")),
        QStringList({
            "Transportadora: Transportes Rota do Gado Ltda Telefone: (65) 3321-4567",
            "10/03/2025 CCC3C33 Carreta 1234, 1235 Maria Souza Sítio Boa Vista Cuiabá MT 80 80 20 "
            "15 35 "
            "35 3.000,00 85,71 37,50",
            "20/03/2025 DDD4D44 Truck João da Silva Fazenda Santa Rita Cuiabá MT 135 135 10 7 "
            "17 17 1.234,56 72,62 9,14",
            "Sub-total: Viagens: 2 30 22 52 52 4.234,56 81,43",
            "Lançamentos Avulsos",
            "Data Descricao Valor Observação",
            "15/03/2025 Estorno -75,25 Estorno de cobrança",
            "-75,25",
            "Valor Líquido 4.159,31",
        }));

    // Totals: 5 trips, 12+0+20+10+5 = 47 males, 6+30+15+7+0 = 58 females, 105 heads,
    // 8.835,06 freight, 84,14 a head.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total: Viagens: 5 47 58 105 105 8.835,06 84,14")));
    // The freight total as a separate query gives it.
    EXPECT_DOUBLE_EQ(
        server
            .hostValue("SELECT SUM(NVL(VALOR_FRETE, 0)) FROM VORKA_PEC.RECEBIMENTO_GADO "
                       "WHERE ID_RECEBIMENTO_GADO BETWEEN 1001 AND 1005")
            .toDouble(),
        8835.06);

    // Fleet types beside their targets. Carreta: 67 heads / 2 trips = 33,50 against
    // (20*30 + 45*35) / 65 = 33,46, at 5.450,50 / 67 = 81,35 a head: 81,35 * 0,04 * 2 = 6,51.
    // Truck: 38 / 3 = 12,67 against (27*18 + 13*22) / 40 = 19,30 at 89,07:
    // 89,07 * -6,63 * 3 = -1.771,60; the sum -1.765,09 prints in parentheses.
    const qsizetype analysis = lines.indexOf(QStringLiteral("Metas Análise por Tipo de Frota"));
    ASSERT_GE(analysis, 0);
    EXPECT_EQ(lines.mid(analysis + 2, 4),
              QStringList({
                  "Tipo de Frota Machos Fêmeas Tipo Viagens Valor M F Transp. Neg. Real Pond R$ / "
                  "Cb Resultado",
                  "Truck 18 22 Carreta 2 5.450,50 20 45 65 67 33,50 33,46 81,35 6,51",
                  "Carreta 30 35 Truck 3 3.384,56 27 13 40 38 12,67 19,30 89,07 (1.771,60)",
                  "(1.765,09)",
              }));
    EXPECT_EQ(lines
                  .filter(QRegularExpression(
                      "^KESTRAVA Software Usuário: TESTE Emissão: \\d\\d/\\d\\d/\\d{4} "
                      "\\d\\d:\\d\\d Página [12] de 2$"))
                  .size(),
              2);
}

// The footer reads the closing carrier through the report: with the trips query streaming, it
// already stands on the next carrier's first row when the footer prints.
TEST_F(ReportContent, FooterEntriesBelongToTheClosingCarrierWhenTripsStream) {
    dados.Q_Relatorio.setUniDirectional(true);
    const QStringList lines = pdfOf(marco(false, false));
    const QStringList expresso = carrierBlock(lines, QStringLiteral("Expresso Pantaneiro ME"));
    EXPECT_TRUE(expresso.contains(QStringLiteral("Valor Líquido 3.421,00")))
        << expresso.join('\n').toStdString();
    EXPECT_FALSE(expresso.filter(QStringLiteral("Estorno")).size());
    EXPECT_TRUE(carrierBlock(lines, QStringLiteral("Transportes Rota do Gado Ltda"))
                    .contains(QStringLiteral("Valor Líquido 4.159,31")));
}

// The run's statement and parameters, and the order check after the query.
TEST_F(ReportContent, RunRebuildsTheStatementAndChecksThePeriodAfterTheQuery) {
    Parametros p = marco();
    for (const char ordem : {'P', 'E', 'P', 'E'}) {
        p.ordem = ordem;
        dados.prepara(p);
        EXPECT_EQ(dados.Q_Relatorio.sql(),
                  dados.SQL_Original + rel_frete_compra::linhasOrdenacao(ordem));
        EXPECT_EQ(dados.Q_Relatorio.sqlText().count(QStringLiteral("ORDER BY")), 1);
    }
    EXPECT_EQ(dados.Rpt_Relatorio.find<report::Label>("ppLabel12")->caption,
              QStringLiteral("01/03/2025 a 31/03/2025"));

    // Equal dates run: the two trips of 10 March.
    p.dataInicial = p.dataFinal = QDate(2025, 3, 10);
    dados.prepara(p);
    EXPECT_TRUE(script.messages.empty());
    int trips = 0;
    for (dados.Q_Relatorio.first(); !dados.Q_Relatorio.eof(); dados.Q_Relatorio.next()) ++trips;
    EXPECT_EQ(trips, 2);

    // An emptied date edit binds null: no rows, no warning.
    p.dataFinal = QDate();
    dados.prepara(p);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(dados.Q_Relatorio.eof());

    // An end before the start: the query has run (and returns nothing), then the warning.
    p.dataFinal = p.dataInicial.addDays(-1);
    EXPECT_THROW(dados.prepara(p), ui::SilentAbort);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].type, ui::MessageType::Warning);
    EXPECT_EQ(script.messages[0].text,
              QStringLiteral("A Data inicial não pode ser maior que a final!"));
    EXPECT_TRUE(dados.Q_Relatorio.active());
    EXPECT_TRUE(dados.Q_Relatorio.eof());
    EXPECT_EQ(dados.Rpt_Relatorio.find<report::Label>("ppLabel12")->caption,
              QStringLiteral("10/03/2025 a 09/03/2025"));
}

TEST_F(ReportContent, RoundsHalfToEven) {
    const std::pair<double, double> cases[] = {{0.125, 0.12},     {0.375, 0.38},   {0.625, 0.62},
                                               {71.70754, 71.71}, {-0.125, -0.12}, {0, 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_DOUBLE_EQ(rel_frete_compra::arredonda2(value), expected) << value;
}

}  // namespace
}  // namespace report_test
