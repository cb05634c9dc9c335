// The part of TF_Rel_Frete_Compra that the window and the headless run share: the five queries
// with their data sources and pipelines, the run of a report from plain parameter values (sort
// lines, the six parameters, the period text, the inverted-period check) and the layout
// Rpt_Relatorio with its band handlers and rules. The window's controls only feed the values.
#pragma once

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "db/db.h"
#include "report/layout.h"
#include "report/pipeline.h"

namespace rel_frete_compra {

// The values of the window's parameter controls.
struct Parametros {
    // Key of the company list (DBLookupComboBox1); 0: all companies; none when the list has no
    // row selected (a company missing from it), which binds null and so matches no row.
    std::optional<double> empresa = 0.0;
    double transportadora = 0;   // carrier's public code (NumEdit1); 0: all carriers
    QDate dataInicial;           // cxDateEdit1; an emptied edit is a null date
    QDate dataFinal;             // cxDateEdit2
    char ordem = 'P';            // Rdg_Ordenacao: 'P' "Data e Placa", 'E' "Fornecedor"
    bool imprimeResumo = false;  // CheckBox1 "Imprimir Resumo"
    bool quebraPagina = false;   // CheckBox2 "Quebra Página"
};

// The sort lines appended to SQL_Original for an order ('P' or anything else: "Fornecedor").
QStringList linhasOrdenacao(char ordem);

// The period text of ppLabel12: both dates in the short date format, " a " between them.
QString textoPeriodo(const QDate& inicial, const QDate& final);

// Binds a date parameter; an emptied date edit (null date) binds null, which matches no row.
void ligaData(db::Param& param, const QDate& date);

// Binds the company parameter; no company binds null, which matches no row.
void ligaEmpresa(db::Param& param, const std::optional<double>& empresa);

// Rounds to 2 decimals with ties to even: x * 100 rounded, times 0.01.
double arredonda2(double value);

class RelFreteCompra {
public:
    RelFreteCompra();
    ~RelFreteCompra();
    RelFreteCompra(const RelFreteCompra&) = delete;
    RelFreteCompra& operator=(const RelFreteCompra&) = delete;

    // FormShow, steps 2 to 4: keeps SQL_Original, reopens the company list and opens the report
    // data sets with their parameters unset (Q_Metas here, once, and never again).
    void abre();

    // B_VisualizaClick, steps 3 to 7: the statement rebuilt from SQL_Original with the order's
    // sort lines, the six parameters bound, the period text set, Q_Relatorio opened, and only
    // then an inverted period refused with a warning and the silent abort.
    void prepara(const Parametros& parametros);

    QStringList SQL_Original;

    db::Query Q_Empresa, Q_Relatorio, Q_Resumo, Q_Metas, Q_Descontos;
    db::DataSource DTS_Empresa{&Q_Empresa}, DTS_Relatorio{&Q_Relatorio}, DTS_Resumo{&Q_Resumo},
        Dts_Metas{&Q_Metas}, Dts_Descontos{&Q_Descontos};
    report::QueryPipeline Relatorio, Resumo, Metas, Descontos;
    report::Report Rpt_Relatorio;

    // Band handlers (bound to Rpt_Relatorio by the constructor).
    void Rpt_RelatorioBeforePrint();
    void ppGroupFooterBand2BeforePrint();
    void ppSummaryBand1BeforePrint();
    void ppSubReport2Print();

    // The parameters of the last run, as the handlers read the window's controls.
    const Parametros& parametros() const { return parametros_; }

private:
    // Rpt_Relatorio's layout, band by band.
    void montaLayout();
    void montaCabecalhoPagina();
    report::Group& montaGrupoTransportadora();
    void montaDetalhe();
    void montaRodapeTransportadora(report::Group& transportadora);
    void montaLancamentos(report::Report& lancamentos);
    void montaResumo();
    void montaMetas(report::Report& metas);
    void montaAnalise(report::Report& analise);
    void montaRodapePagina();

    Parametros parametros_;
};

}  // namespace rel_frete_compra
