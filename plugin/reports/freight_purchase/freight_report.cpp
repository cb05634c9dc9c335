/*
 * Runs the freight report from plain parameter values: the constructor gives the five queries
 * their statements and builds the layout, abre opens the data sets, and prepara performs one run.
 * The shared state is SQL_Original, the statement without sort lines; prepara appends the chosen
 * order to it, binds the values and reopens Q_Relatorio. When abre is used, it has to come before
 * the first prepara, because it saves whatever text Q_Relatorio holds at that moment.
 */
#include "reports/freight_purchase/freight_report.h"

#include <cmath>

#include "reports/freight_purchase/statements.h"
#include "text/format.h"
#include "ui/abort.h"
#include "ui/interaction.h"

namespace rel_frete_compra {
namespace {

const QString kAlias = QStringLiteral("Data_Base");

void define(db::Query& query, Statement statement) {
    query.setDatabaseName(kAlias);
    query.setSql(statementLines(statement));
}

}  // namespace

// Both ends of the period are bound as the first moment of their day, so a time later on the final
// day lies after the bound value.
void ligaData(db::Param& param, const QDate& date) {
    if (date.isValid())
        param.setAsDateTime(date.startOfDay());
    else
        param.clear();
}

void ligaEmpresa(db::Param& param, const std::optional<double>& empresa) {
    // Tests presence, not value: 0.0 is still bound as the number 0, and only an empty optional
    // becomes null.
    if (empresa)
        param.setAsFloat(*empresa);
    else
        param.clear();
}

// The carrier's name leads in both orders, which keeps the rows of one carrier name consecutive.
QStringList linhasOrdenacao(char ordem) {
    if (ordem == 'P')
        return {QStringLiteral("ORDER BY  NOME_TRANSPORTADORA,"),
                QStringLiteral("          DATA_ABATE,         "),
                QStringLiteral("          PLACA_CAMINHAO      ")};
    return {QStringLiteral("ORDER BY  NOME_TRANSPORTADORA,"),
            QStringLiteral("          NOME_PECUARISTA,    "),
            QStringLiteral("          DATA_ABATE,         "),
            QStringLiteral("          PLACA_CAMINHAO      ")};
}

QString textoPeriodo(const QDate& inicial, const QDate& final) {
    return text::dateToStr(inicial) + QStringLiteral(" a ") + text::dateToStr(final);
}

double arredonda2(double value) {
    const double scaled = value * 100;
    double rounded = std::round(scaled);  // ties away from zero
    // A tie is redone on half the value, which gives an even result: 0.125 becomes 12.5,
    // std::round(6.25) is 6, doubled 12, so 0.12; 0.375 gives 37.5, 19, 38, so 0.38. The test sees
    // the binary product, so 1.005 * 100 falls just below 100.5 and goes down to 1.00.
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5) rounded = 2 * std::round(scaled / 2);
    return rounded * 0.01;
}

RelFreteCompra::RelFreteCompra()
    : Relatorio(QStringLiteral("Relatorio"), Q_Relatorio),
      Resumo(QStringLiteral("Resumo"), Q_Resumo),
      Metas(QStringLiteral("Metas"), Q_Metas),
      Descontos(
          QStringLiteral("Descontos"), Q_Descontos,
          {{QStringLiteral("DATA"), report::FieldType::DateTime, 0, report::HAlign::Left},
           {QStringLiteral("NOME"), report::FieldType::String, 80, report::HAlign::Left},
           {QStringLiteral("VALOR"), report::FieldType::Float, 0, report::HAlign::Right},
           {QStringLiteral("OBSERVACAO"), report::FieldType::Memo, 1024, report::HAlign::Left},
           {QStringLiteral("OPERACAO"), report::FieldType::String, 1, report::HAlign::Left}}),
      Rpt_Relatorio(QStringLiteral("Rpt_Relatorio")) {
    define(Q_Empresa, Statement::Empresa);
    define(Q_Relatorio, Statement::Relatorio);
    define(Q_Resumo, Statement::Resumo);
    define(Q_Metas, Statement::Metas);
    define(Q_Descontos, Statement::Descontos);
    montaLayout();
}

RelFreteCompra::~RelFreteCompra() = default;

void RelFreteCompra::abre() {
    SQL_Original = Q_Relatorio.sql();
    Q_Empresa.close();
    Q_Empresa.open();
    for (db::Query* query : {&Q_Descontos, &Q_Metas, &Q_Relatorio, &Q_Resumo}) {
        // Nulls every parameter first, so that no value from an earlier binding reaches this open.
        for (int i = 0; i < query->paramCount(); ++i) query->param(i).clear();
        query->open();
    }
}

void RelFreteCompra::prepara(const Parametros& parametros) {
    parametros_ = parametros;
    // Empty when abre has not run; the embedded statement then serves as the base.
    if (SQL_Original.isEmpty()) SQL_Original = statementLines(Statement::Relatorio);

    Q_Relatorio.close();
    Q_Relatorio.sql().clear();
    // Starts from SQL_Original on each run, so sort lines do not pile up: three lines for 'P',
    // then four for another order, each time after the same base.
    Q_Relatorio.setSql(SQL_Original + linhasOrdenacao(parametros.ordem));

    ligaEmpresa(Q_Relatorio.paramByName(QStringLiteral("CODIGO_EMPRESA")), parametros.empresa);
    Q_Relatorio.paramByName(QStringLiteral("CODIGO_ENTIDADE"))
        .setAsFloat(parametros.transportadora);
    ligaData(Q_Relatorio.paramByName(QStringLiteral("DATA_INICIAL")), parametros.dataInicial);
    ligaData(Q_Relatorio.paramByName(QStringLiteral("DATA_FINAL")), parametros.dataFinal);
    Q_Relatorio.paramByName(QStringLiteral("IMPRIME_RESUMO"))
        .setAsString(parametros.imprimeResumo ? QStringLiteral("S") : QStringLiteral("N"));
    Q_Relatorio.paramByName(QStringLiteral("QUEBRA_PAGINA"))
        .setAsString(parametros.quebraPagina ? QStringLiteral("S") : QStringLiteral("N"));

    // A layout without this label simply goes without the period text.
    if (auto* periodo = Rpt_Relatorio.find<report::Label>(QStringLiteral("ppLabel12")))
        periodo->caption = textoPeriodo(parametros.dataInicial, parametros.dataFinal);

    Q_Relatorio.open();

    // The order of the dates is checked only after the query ran, as the window always did.
    if (parametros.dataInicial.isValid() && parametros.dataFinal.isValid() &&
        parametros.dataFinal < parametros.dataInicial) {
        // Equal dates pass, and so does a period with a missing end. By now parametros_, the label
        // and the open Q_Relatorio already carry the refused period.
        ui::showMessage(ui::MessageType::Warning,
                        QStringLiteral("A Data inicial não pode ser maior que a final!"));
        ui::silentAbort();
    }
}

}  // namespace rel_frete_compra
