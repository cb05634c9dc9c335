// The layout "Fretes sobre Compras" (A4 landscape, Arial), band by band, its band handlers and
// its rules. The detail columns are laid out once in `partes::colunas` and every heading, value
// and total takes its box from there, so headings and values share their right edges.
#include "data/query_helpers.h"
#include "reports/freight_purchase/freight_report.h"
#include "reports/freight_purchase/layout_parts.h"
#include "text/format.h"

namespace rel_frete_compra {
namespace {

using namespace report;
using namespace partes;

// Freight per head into `variable`: freight sum / heads sum rounded, 0 without heads.
void freteCabeca(Report& report, const QString& variable, const QString& freight,
                 const QString& heads) {
    // Both totals are looked up by name and used without a null check, so the names passed in must
    // exist in the layout. A freight of 1500 over 40 heads gives 37.5; zero heads give 0.0 instead
    // of a division by zero.
    const double cabecas = report.find<Calc>(heads)->value();
    const double frete = report.find<Calc>(freight)->value();
    report.find<Variable>(variable)->value = cabecas > 0 ? arredonda2(frete / cabecas) : 0.0;
}

// Only the exact capital "S" counts as yes; a null value turns into an empty string and counts as
// no.
bool isS(const QVariant& value) {
    return value.toString() == QLatin1String("S");
}

// The names of one line of totals: trips, males, females, heads carried, heads negotiated,
// freight, and the freight-per-head variable.
struct NomesDasSomas {
    // Callers fill these by position in a braced list, so changing the order here puts sums under
    // the wrong columns without a compile error.
    const char* viagens;
    const char* machos;
    const char* femeas;
    const char* transportados;
    const char* cabecas;
    const char* frete;
    const char* freteCabeca;
};

// A line of totals ("Sub-total:" or "Total:"), each count and sum under its column; `reset`
// names the group whose break resets them (none for the report's totals).
void linhaDeSomas(Band& band, const QString& legenda, const QString& nomeLegenda,
                  const QString& nomeViagens, const NomesDasSomas& nomes, const QString& reset,
                  double top) {
    const FontSpec total = fonte(7, true);
    auto nome = [](const char* n) { return QString::fromLatin1(n); };
    rotulo(band, nomeLegenda, legenda, 0, top, 20, total);
    rotulo(band, nomeViagens, QStringLiteral("Viagens:"), colX(cPecuarista), top, 11, total);
    // Trips are counted as rows, so no field is named. The count starts 11 to the right of the
    // column's edge, exactly where the "Viagens:" label ends.
    soma(band, nome(nomes.viagens), QString(), reset, colX(cPecuarista) + 11, top, 14, total, F0,
         CalcKind::Count);
    const struct {
        const char* nome;
        Col coluna;
        const QString& formato;
    } somas[] = {
        {nomes.machos, cM, F0},       {nomes.femeas, cF, F0},    {nomes.transportados, cTransp, F0},
        {nomes.cabecas, cCabNeg, F0}, {nomes.frete, cValor, F2},
    };
    // The summed field is taken from the same column entry that places the box, so a total adds up
    // the values printed above it.
    for (const auto& s : somas)
        soma(band, nome(s.nome), QString::fromLatin1(colunas[s.coluna].campo), reset,
             colX(s.coluna), top, colW(s.coluna), total, s.formato);
    // Not a sum: freteCabeca writes this variable by name just before the band prints, from the
    // freight and heads totals of the same line.
    variavel(band, nome(nomes.freteCabeca), colX(cPorCab), top, colW(cPorCab), total, F2);
}

}  // namespace

void RelFreteCompra::montaLayout() {
    Report& r = Rpt_Relatorio;
    r.pipeline = &Relatorio;
    r.settings.paperWidth = 297.127;
    r.settings.paperHeight = 210.079;
    r.settings.orientation = Orientation::Landscape;
    r.settings.margins = {6.35, 8.89, 7.62, 6.35};
    r.settings.columns = 1;
    // The paper width less the first and third margins: 297.127 - 6.35 - 7.62 = 283.157. Changing
    // the paper or one of those margins means changing this too.
    r.settings.columnWidth = 283.157;
    r.settings.documentName = QStringLiteral("Report");
    // Separators follow the process locale (settings.locale unset); dates take the library's
    // short date under every locale.

    montaCabecalhoPagina();
    // The group is kept by reference because its header is built here and its footer only after
    // the detail band.
    Group& transportadora = montaGrupoTransportadora();
    montaDetalhe();
    montaRodapeTransportadora(transportadora);
    montaResumo();
    montaRodapePagina();

    // Page-break rule.
    r.addRule(QStringLiteral("ppRuleQuebraPagina"), r.pageHeader, [](Report& report) {
        if (Group* carrier = report.group(QStringLiteral("Group2")))
            carrier->newPage = isS(report.fieldValue(QStringLiteral("P_QUEBRA_PAGINA")));
    });
    r.beforePrint = [this](Report&) { Rpt_RelatorioBeforePrint(); };
}

// Logo, title, the parameters and the column headings, with the framed "KM" and "Quantidade"
// groups and the yellow freight one.
void RelFreteCompra::montaCabecalhoPagina() {
    // Positions below are derived from the body width, so montaLayout fills in the paper size and
    // margins before it calls this.
    const double largura = Rpt_Relatorio.bodyWidth();
    Band& ph = Rpt_Relatorio.pageHeader;
    ph.height = 39.7;
    auto& logo = ph.add<Image>(QStringLiteral("ppLogo"));
    // Only the box is set here; Rpt_RelatorioBeforePrint supplies the picture.
    logo.setGeometry(0, 0, 42.9, 15.3);
    rotulo(ph, QStringLiteral("ppTitulo"), QStringLiteral("Fretes sobre Compras"), largura - 120, 2,
           120, fonte(14, true), HAlign::Right);
    linha(ph, QStringLiteral("ppLinhaTopo"), 0, 16.3, largura, 1);
    const FontSpec cabecalho = fonte(8, false, true);
    const double capW = 24;
    rotulo(ph, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 0, 17.6, capW,
           cabecalho, HAlign::Right);
    auto& empresa =
        campo(ph, QStringLiteral("P_EMPRESA"), nullptr, capW + 1.5, 17.6, 60, fonte(8, true, true));
    empresa.autoSize = true;
    rotulo(ph, QStringLiteral("ppLabelTransportadora"), QStringLiteral("Transportadora:"), 0, 21.1,
           capW, cabecalho, HAlign::Right);
    auto& entidade = campo(ph, QStringLiteral("P_ENTIDADE"), nullptr, capW + 1.5, 21.1, 60,
                           fonte(8, true, true));
    entidade.autoSize = true;
    rotulo(ph, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), 0, 24.6, capW,
           cabecalho, HAlign::Right);
    rotulo(ph, QStringLiteral("ppLabel12"), QString(), capW + 1.5, 24.6, 60, fonte(8, true, true));
    linha(ph, QStringLiteral("ppLinhaTitulos1"), 0, 28.6, largura);

    const double grupoTop = 29.4, tituloTop = 33.2;
    const FontSpec titulo = fonte(7, true);
    // Frames the columns from first to last with 0.6 to spare on either side. If the first starts
    // at 100 and the last at 120 with a width of 10, the frame starts at 99.4 and is 31.2 wide,
    // ending at 130.6. Its bottom, 29.4 + 7.4 = 36.8, stays above the line at 37.6.
    auto grupo = [&](const QString& name, const QString& caption, int first, int last) {
        const double x = colX(first) - 0.6, w = colX(last) + colW(last) - colX(first) + 1.2;
        moldura(ph, name + QStringLiteral("Moldura"), x, grupoTop, w, 7.4);
        rotulo(ph, name, caption, x, grupoTop + 0.4, w, titulo, HAlign::Center);
    };
    grupo(QStringLiteral("ppLabelKM"), QStringLiteral("KM"), cDist, cKmNeg);
    grupo(QStringLiteral("ppLabelQuantidade"), QStringLiteral("Quantidade"), cM, cTransp);
    // Reaches from 32.7 to 36.5, so it encloses the heading row at 33.2 but not the row of group
    // captions above it.
    moldura(ph, QStringLiteral("ppShapeValorFrete"), colX(cValor) - 0.6, tituloTop - 0.5,
            colW(cValor) + 1.2, 3.8, kAmareloClaro, 0);
    for (int i = 0; i < int(colunas.size()); ++i) {
        const Coluna& c = colunas[i];
        // The cNF heading is set to the right whatever its direita flag says, while its value in
        // montaDetalhe follows the flag alone.
        rotulo(ph, QStringLiteral("ppTitulo") + QString::number(i), QString::fromUtf8(c.titulo),
               colX(i), tituloTop, colW(i), titulo,
               c.direita || i == cNF ? HAlign::Right : HAlign::Left);
    }
    linha(ph, QStringLiteral("ppLinhaTitulos2"), 0, 37.6, largura);
}

// The carrier group's header: name and phone, and the carrier's bookmark in the PDF's outline
// (name and public code, at its first page).
Group& RelFreteCompra::montaGrupoTransportadora() {
    // The group closes when NOME_TRANSPORTADORA changes from one row to the next, so the rows must
    // arrive with each carrier's trips together; otherwise a carrier would get several headers and
    // subtotals.
    Group& g =
        Rpt_Relatorio.addGroup(QStringLiteral("Group2"), QStringLiteral("NOME_TRANSPORTADORA"));
    g.header.name = QStringLiteral("ppGroupHeaderBand2");
    g.header.height = 5.2;
    rotulo(g.header, QStringLiteral("ppLabelGrupoTransportadora"),
           QStringLiteral("Transportadora:"), 0, 1, 22, fonte(8, true));
    campo(g.header, QStringLiteral("NOME_TRANSPORTADORA"), nullptr, 23, 1, 120, fonte(8, true));
    rotulo(g.header, QStringLiteral("ppLabelTelefone"), QStringLiteral("Telefone:"), 150, 1, 15,
           fonte(8, true));
    campo(g.header, QStringLiteral("FONE"), nullptr, 165.5, 1, 50, fonte(8, true));
    // Evaluated when the engine asks for the bookmark, so it names the carrier being printed. Both
    // values go through a single arg call, which replaces the two places in one pass; a "%2"
    // inside a name is therefore left as it is.
    g.header.bookmark = [this] {
        return QStringLiteral("%1 (%2)").arg(
            Rpt_Relatorio.fieldValue(QStringLiteral("NOME_TRANSPORTADORA")).toString(),
            text::formatValue(Rpt_Relatorio.fieldValue(QStringLiteral("CODIGO_TRANSPORTADORA"))));
    };
    return g;
}

// One trip a line: 6 pt fields of fixed width that clip their text.
void RelFreteCompra::montaDetalhe() {
    Band& d = Rpt_Relatorio.detail;
    d.height = 2.9;
    // Uses the same index and column table as the headings, so a column added to colunas appears
    // in both bands.
    for (int i = 0; i < int(colunas.size()); ++i) {
        const Coluna& c = colunas[i];
        // The column table holds its format as plain text, compared by content here: "F2" selects
        // the two-decimal format and any other text leaves the value without one.
        auto& t = campo(d, QString::fromLatin1(c.campo), nullptr, colX(i), 0.2, colW(i), fonte(6),
                        c.direita ? HAlign::Right : HAlign::Left,
                        QLatin1String(c.formato) == QLatin1String("F2") ? F2 : QString());
        t.blankWhenZero = c.brancoSeZero;
        if (i == cValor) t.background = kAmareloClaro;
    }
}

// The carrier's subtotals and freight per head, then its manual entries.
void RelFreteCompra::montaRodapeTransportadora(Group& transportadora) {
    const double largura = Rpt_Relatorio.bodyWidth();
    Band& gf = transportadora.footer;
    gf.name = QStringLiteral("ppGroupFooterBand2");
    gf.height = 5.6;
    linha(gf, QStringLiteral("ppLinhaSubTotal"), 0, 0.3, largura);
    // ppGroupFooterBand2BeforePrint finds the freight, heads and ppVariable1 by these names, so
    // renaming one here means renaming it there.
    linhaDeSomas(
        gf, QStringLiteral("Sub-total:"), QStringLiteral("ppLabelSubTotal"),
        QStringLiteral("ppLabelViagensTransportadora"),
        {"ppDBCalcViagensTransportadora", "ppDBCalcMachosTransportadora",
         "ppDBCalcFemeasTransportadora", "ppDBCalcTotalTransportadora",
         "ppDBCalcTotalCabecasTransportadora", "ppDBCalcTotalFreteTransportadora", "ppVariable1"},
        QStringLiteral("Group2"), 1.2);
    auto& entradas = gf.add<SubReport>(QStringLiteral("ppSubReport3"));
    // Starts at 5.6, the height of the band, so the entries come directly under the subtotal line.
    entradas.setGeometry(0, 5.6, largura, 12);
    montaLancamentos(entradas.child());
    // Q_Descontos is opened for the closing carrier in this handler, which therefore has to run
    // before the entries are printed.
    gf.beforePrint = [this](Band&) { ppGroupFooterBand2BeforePrint(); };
}

// "Lançamentos Avulsos": the carrier's entries in the period, their sum and the net value.
void RelFreteCompra::montaLancamentos(Report& e) {
    e.name = QStringLiteral("ppChildReport3");
    e.pipeline = &Descontos;
    // The value column ends at 96 + 24 = 120 and the observations start at 124, leaving a gap of
    // 4.
    const double xData = 4, xNome = 24, xValor = 96, wValor = 24, xObs = 124;
    Band& t = e.title;
    t.height = 10.6;
    rotulo(t, QStringLiteral("ppLabelLancamentos"), QStringLiteral("Lançamentos Avulsos"), xData,
           0.8, 80, fonte(10, true));
    linha(t, QStringLiteral("ppLinhaLancamentos1"), xData, 5.8, 250);
    const FontSpec h = fonte(8, true);
    rotulo(t, QStringLiteral("ppLabelLancData"), QStringLiteral("Data"), xData, 6.5, 18, h);
    rotulo(t, QStringLiteral("ppLabelLancDescricao"), QStringLiteral("Descricao"), xNome, 6.5, 70,
           h);
    rotulo(t, QStringLiteral("ppLabelLancValor"), QStringLiteral("Valor"), xValor, 6.5, wValor, h,
           HAlign::Right);
    rotulo(t, QStringLiteral("ppLabelLancObservacao"), QStringLiteral("Observação"), xObs, 6.5, 130,
           h);
    linha(t, QStringLiteral("ppLinhaLancamentos2"), xData, 10.2, 250);

    Band& ed = e.detail;
    ed.height = 3.9;
    campo(ed, QStringLiteral("DATA"), &Descontos, xData, 0.3, 18, fonte(8), HAlign::Left,
          QStringLiteral("dd/mm/yyyy"));
    campo(ed, QStringLiteral("NOME"), &Descontos, xNome, 0.3, 70, fonte(8));
    campo(ed, QStringLiteral("VALOR"), &Descontos, xValor, 0.3, wValor, fonte(8), HAlign::Right,
          F2);
    auto& obs = ed.add<Memo>(QStringLiteral("OBSERVACAO"));
    obs.field = QStringLiteral("OBSERVACAO");
    obs.pipeline = &Descontos;
    obs.font = fonte(8);
    obs.setGeometry(xObs, 0.3, 130, altura(8));

    Band& es = e.summary;
    es.name = QStringLiteral("ppSummaryBand3");
    es.height = 11;
    // The width is 96 + 24 - 4 = 116 from x = 4, so the line stops at 120, the right edge of the
    // values.
    linha(es, QStringLiteral("ppLinhaLancamentos3"), xData, 0.3, xValor + wValor - xData);
    // Starts 6 further left and is 6 wider than the value column, which leaves room for a longer
    // figure while the right edge stays at 120.
    auto& somaValor = soma(es, QStringLiteral("ppDBCalcValorDescontos"), QStringLiteral("VALOR"),
                           QString(), xValor - 6, 1.0, wValor + 6, fonte(9), F2);
    linha(es, QStringLiteral("ppLinhaLiquido"), xValor - 6, 5.4, wValor + 6);
    rotulo(es, QStringLiteral("ppLabelValorLiquido"), QStringLiteral("Valor Líquido"), xValor - 36,
           6.0, 28, fonte(9, true), HAlign::Right);
    auto& liquido = variavel(es, QStringLiteral("ppVariable3"), xValor - 6, 6.2, wValor + 6,
                             fonte(8, true), F2);
    // Net-value rule: the entries plus the closing carrier's freight total.
    e.addRule(QStringLiteral("ppRuleValorLiquido"), es, [&somaValor, &liquido, this](Report&) {
        liquido.value = somaValor.value() +
                        Rpt_Relatorio.fieldValue(QStringLiteral("FRETE_TRANSPORTADORA")).toDouble();
    });
}

// The report's totals, then "Metas" and the analysis side by side, shown with "Imprimir Resumo".
void RelFreteCompra::montaResumo() {
    Report& r = Rpt_Relatorio;
    const double largura = r.bodyWidth();
    Band& s = r.summary;
    s.name = QStringLiteral("ppSummaryBand1");
    s.height = 8;
    // The title follows parametros_.imprimeResumo, while the rule below reads the column
    // P_IMPRIME_RESUMO; the two have to agree for the outline to match what is printed.
    s.bookmark = [this] {
        return parametros_.imprimeResumo ? QStringLiteral("Totais e análise")
                                         : QStringLiteral("Totais");
    };
    linha(s, QStringLiteral("ppLinhaTotal1"), 0, 0.5, largura);
    linhaDeSomas(s, QStringLiteral("Total:"), QStringLiteral("ppLabelTotal"),
                 QStringLiteral("ppLabelViagensTotal"),
                 {"ppDBCalcViagensTotal", "ppDBCalcMachosTotal", "ppDBCalcFemeasTotal",
                  "ppDBCalcTransportadosTotal", "ppDBCalcTotalCabecasTotal",
                  "ppDBCalcTotalFreteTotal", "ppVariable2"},
                 QString(), 1.4);
    linha(s, QStringLiteral("ppLinhaTotal2"), 0, 5.2, largura);

    // The targets take 72 and a gap of 5 follows, so the analysis starts at 77; on a body of
    // 283.157 it gets 206.157.
    const double larguraMetas = 72, xAnalise = larguraMetas + 5;
    auto& regiao1 = s.add<Region>(QStringLiteral("ppRegion1"));
    regiao1.setGeometry(0, 7, larguraMetas, 20);
    auto& metas = regiao1.add<SubReport>(QStringLiteral("ppSubReport1"));
    metas.setGeometry(0, 0, larguraMetas, 20);
    montaMetas(metas.child());

    const double larguraAnalise = largura - xAnalise;
    auto& regiao2 = s.add<Region>(QStringLiteral("ppRegion2"));
    regiao2.setGeometry(xAnalise, 7, larguraAnalise, 20);
    auto& analise = regiao2.add<SubReport>(QStringLiteral("ppSubReport2"));
    analise.setGeometry(0, 0, larguraAnalise, 20);
    montaAnalise(analise.child());
    // Ties Q_Resumo to the printing of this sub-report: the handler binds the parameters and opens
    // the query at that point.
    analise.onPrint = [this](SubReport&) { ppSubReport2Print(); };

    s.beforePrint = [this](Band&) { ppSummaryBand1BeforePrint(); };
    // Summary-visibility rule.
    r.addRule(QStringLiteral("ppRuleResumo"), s, [&regiao1, &regiao2](Report& report) {
        const bool visivel = isS(report.fieldValue(QStringLiteral("P_IMPRIME_RESUMO")));
        regiao1.visible = visivel;
        regiao2.visible = visivel;
    });
}

// "Metas": the target heads per fleet type.
void RelFreteCompra::montaMetas(Report& m) {
    m.name = QStringLiteral("ppChildReport1");
    m.pipeline = &Metas;
    Band& t = m.title;
    t.height = 14.2;
    rotulo(t, QStringLiteral("ppLabelMetas"), QStringLiteral("Metas"), 0, 0.8, 60, fonte(10, true));
    // The line's 70 is the right edge of the last column, 56 + 14, and stays within the 72 that
    // montaResumo reserves for this block.
    linha(t, QStringLiteral("ppLinhaMetas1"), 0, 9.4, 70);
    const FontSpec h = fonte(8, true);
    rotulo(t, QStringLiteral("ppLabelMetasTipo"), QStringLiteral("Tipo de Frota"), 0, 10.0, 38, h);
    rotulo(t, QStringLiteral("ppLabelMetasMachos"), QStringLiteral("Machos"), 40, 10.0, 14, h,
           HAlign::Right);
    rotulo(t, QStringLiteral("ppLabelMetasFemeas"), QStringLiteral("Fêmeas"), 56, 10.0, 14, h,
           HAlign::Right);
    linha(t, QStringLiteral("ppLinhaMetas2"), 0, 13.8, 70);
    Band& md = m.detail;
    md.height = 3.9;
    campo(md, QStringLiteral("DESCRICAO"), &Metas, 0, 0.3, 38, fonte(8));
    campo(md, QStringLiteral("QUANTIDADE_MACHO"), &Metas, 40, 0.3, 14, fonte(8), HAlign::Right);
    campo(md, QStringLiteral("QUANTIDADE_FEMEA"), &Metas, 56, 0.3, 14, fonte(8), HAlign::Right);
}

// "Análise por Tipo de Frota": a line per fleet type and the result's total, red when negative.
void RelFreteCompra::montaAnalise(Report& a) {
    a.name = QStringLiteral("ppChildReport2");
    a.pipeline = &Resumo;
    struct ColunaAnalise {
        const char* titulo;
        const char* campo;
        double largura;
        // A null pointer marks a text column: it is aligned left and gets no format, while the
        // others are aligned right. The pointers refer to shared format strings, which have to
        // outlive this function's use of them.
        const QString* formato;
    };
    const ColunaAnalise cols[] = {
        {"Tipo", "TIPO_FROTA", 36, nullptr},    {"Viagens", "VIAGENS", 13, &F0},
        {"Valor", "VALOR_TOTAL", 22, &F2},      {"M", "QUANTIDADE_MACHOS", 13, &F0},
        {"F", "QUANTIDADE_FEMEAS", 13, &F0},    {"Transp.", "QUANTIDADE_TOTAL", 14, &F0},
        {"Neg.", "CABECAS_NEGOCIADA", 14, &F0}, {"Real", "MEDIA_REAL", 12, &F2},
        {"Pond", "MEDIA_PONDERADA", 12, &F2},   {"R$ / Cb", "FRETE_CABECA", 14, &F2},
        {"Resultado", "RESULTADO", 22, &F2P},
    };
    // Each left edge is the sum of the widths and gaps before it, so the second column starts at
    // 36 + kEspaco and a changed width moves all columns after it. The widths add up to 185, which
    // together with ten gaps has to fit the width given by montaResumo.
    std::vector<double> xs;
    double x = 0;
    for (const auto& c : cols) {
        xs.push_back(x);
        x += c.largura + kEspaco;
    }
    // Takes off the gap added after the last column, so the lines end at that column's right edge.
    const double fim = x - kEspaco;
    Band& t = a.title;
    t.height = 14.2;
    rotulo(t, QStringLiteral("ppLabelAnalise"), QStringLiteral("Análise por Tipo de Frota"), 0, 0.8,
           100, fonte(10, true));
    const FontSpec h = fonte(8, true);
    // first and last are positions in cols: 3 to 5 are M, F and Transp., 7 to 8 are Real and Pond.
    // A column inserted ahead of them means adjusting these numbers in the calls.
    auto grupoAnalise = [&](const QString& name, const QString& caption, int first, int last,
                            QColor fill) {
        const double gx = xs[first] - 0.6, gw = xs[last] + cols[last].largura - xs[first] + 1.2;
        // The frame runs from 5.4 to 13.4 and so ends just above the line at 13.8.
        moldura(t, name + QStringLiteral("Moldura"), gx, 5.4, gw, 8.0, fill);
        rotulo(t, name, caption, gx, 5.8, gw, h, HAlign::Center);
    };
    grupoAnalise(QStringLiteral("ppLabelAnaliseQuantidade"), QStringLiteral("Quantidade"), 3, 5,
                 QColor());
    grupoAnalise(QStringLiteral("ppLabelMedia"), QStringLiteral("Média"), 7, 8, kAmareloClaro);
    linha(t, QStringLiteral("ppLinhaAnalise1"), 0, 9.4, fim);
    Band& ad = a.detail;
    ad.height = 3.9;
    for (size_t i = 0; i < std::size(cols); ++i) {
        const auto& c = cols[i];
        const HAlign align = c.formato ? HAlign::Right : HAlign::Left;
        rotulo(t, QStringLiteral("ppTituloAnalise") + QString::number(i),
               QString::fromUtf8(c.titulo), xs[i], 10.0, c.largura, h, align);
        auto& v = campo(ad, QString::fromLatin1(c.campo), &Resumo, xs[i], 0.3, c.largura, fonte(8),
                        align, c.formato ? *c.formato : QString());
        if (i == 0) v.autoSize = true;
    }
    linha(t, QStringLiteral("ppLinhaAnalise2"), 0, 13.8, fim);
    Band& as = a.summary;
    as.name = QStringLiteral("ppSummaryBand2");
    as.height = 5;
    // The last entry of cols, index 10 of eleven, is taken for the result column; RESULTADO has to
    // stay last, or the line and the sum would stand under another column.
    const size_t ultimo = std::size(cols) - 1;
    linha(as, QStringLiteral("ppLinhaResultado"), xs[ultimo], 0.4, cols[ultimo].largura);
    auto& resultado =
        soma(as, QStringLiteral("ppDBCalcResultado"), QStringLiteral("RESULTADO"), QString(),
             xs[ultimo] - 6, 1.0, cols[ultimo].largura + 6, fonte(8, true), F2P);
    // Result-colour rule.
    a.addRule(QStringLiteral("ppRuleResultado"), as, [&resultado](Report&) {
        // Sets the colour in both cases, so red from an earlier evaluation does not stay on; a
        // total of exactly zero is black.
        resultado.color = resultado.value() < 0 ? QColor(Qt::red) : QColor(Qt::black);
    });
}

// The software's name, the user, the print time and the page.
void RelFreteCompra::montaRodapePagina() {
    const double largura = Rpt_Relatorio.bodyWidth();
    Band& pf = Rpt_Relatorio.pageFooter;
    pf.height = 5.2;
    linha(pf, QStringLiteral("ppLinhaRodape"), 0, 0.4, largura);
    const FontSpec rodape = fonte(8);
    rotulo(pf, QStringLiteral("ppLabelSoftware"), QStringLiteral("KESTRAVA Software"), 0, 1.2, 50,
           rodape);
    rotulo(pf, QStringLiteral("ppLabelUsuario"), QStringLiteral("Usuário:"), 90, 1.2, 13, rodape);
    // The field name is the text of an SQL expression, so the query must deliver a column under
    // exactly this name.
    campo(pf, QStringLiteral("TRIM(USER)"), nullptr, 103.5, 1.2, 50, rodape);
    rotulo(pf, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 165, 1.2, 14, rodape);
    auto& emissao = pf.add<SystemVariable>(QStringLiteral("ppSystemVariableEmissao"));
    emissao.what = SystemValue::PrintDateTime;
    // In this pattern "mm" is the month and "nn" the minutes.
    emissao.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    emissao.font = rodape;
    emissao.setGeometry(179.5, 1.2, 30, altura(8));
    auto& pagina = pf.add<SystemVariable>(QStringLiteral("ppSystemVariablePagina"));
    pagina.what = SystemValue::PageDescription;
    pagina.font = rodape;
    pagina.alignment = HAlign::Right;
    // Starting 50 before the body's right edge with a width of 50 makes the right-aligned page
    // text end flush with the line above.
    pagina.setGeometry(largura - 50, 1.2, 50, altura(8));
}

void RelFreteCompra::Rpt_RelatorioBeforePrint() {
    // A layout without the logo is tolerated, and when no company logo is available an empty image
    // is set instead.
    if (auto* logo = Rpt_Relatorio.find<Image>(QStringLiteral("ppLogo")))
        logo->picture = LogotipoEmpresa().value_or(QImage());
}

void RelFreteCompra::ppGroupFooterBand2BeforePrint() {
    // The closing carrier's last row, as the engine holds it: the query may already stand on
    // the next carrier's first row.
    Q_Descontos.close();
    // Closed first and opened again after the binding, so each carrier's footer gets its own
    // entries and not those of the carrier before.
    Q_Descontos.paramByName(QStringLiteral("ENTIDADE_TRANSPORTADORA"))
        .setAsFloat(Rpt_Relatorio.fieldValue(QStringLiteral("ENTIDADE_TRANSPORTADORA")).toDouble());
    // The same period as the report's parameters, so the entries added to the net value cover the
    // dates the trips were selected for.
    ligaData(Q_Descontos.paramByName(QStringLiteral("DATA_INICIAL")), parametros_.dataInicial);
    ligaData(Q_Descontos.paramByName(QStringLiteral("DATA_FINAL")), parametros_.dataFinal);
    Q_Descontos.open();

    // The group's sums are complete when its footer is about to print, so the division uses the
    // whole carrier.
    freteCabeca(Rpt_Relatorio, QStringLiteral("ppVariable1"),
                QStringLiteral("ppDBCalcTotalFreteTransportadora"),
                QStringLiteral("ppDBCalcTotalCabecasTransportadora"));
}

void RelFreteCompra::ppSummaryBand1BeforePrint() {
    // The same calculation over the sums that are not reset by a group, giving the average of the
    // whole report and not an average of the carriers' averages.
    freteCabeca(Rpt_Relatorio, QStringLiteral("ppVariable2"),
                QStringLiteral("ppDBCalcTotalFreteTotal"),
                QStringLiteral("ppDBCalcTotalCabecasTotal"));
}

void RelFreteCompra::ppSubReport2Print() {
    Q_Resumo.close();
    ligaEmpresa(Q_Resumo.paramByName(QStringLiteral("CODIGO_EMPRESA")), parametros_.empresa);
    ligaData(Q_Resumo.paramByName(QStringLiteral("DATA_INICIAL")), parametros_.dataInicial);
    ligaData(Q_Resumo.paramByName(QStringLiteral("DATA_FINAL")), parametros_.dataFinal);
    // Here the carrier is the one chosen in the parameters, unlike in the group footer, which
    // binds the carrier of the row just printed: this analysis covers the whole report.
    Q_Resumo.paramByName(QStringLiteral("CODIGO_ENTIDADE")).setAsFloat(parametros_.transportadora);
    Q_Resumo.open();
}

}  // namespace rel_frete_compra
