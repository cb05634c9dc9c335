/*
 * Configures the shared search dialog as TF_PesquisaGlobal5: variant5 describes its look and
 * search rules, the base builds itself from that, and Open forwards everything, the sort column
 * included, to openWith.
 */
#include "lookup/C_PesquisaGlobal5.h"

constinit QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

namespace {
TF_PesquisaGlobalBase::Variant variant5() {
    TF_PesquisaGlobalBase::Variant v;
    v.formName = QStringLiteral("F_PesquisaGlobal5");
    // DefaultOperator counts from 1 in this order, so 1 selects "Iniciado" and 3 "Contendo".
    // Predicado compares these texts literally, so a renamed pattern item would end up in the SQL
    // as an operator.
    v.comparisons = {
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    v.panelHeight = 54;
    v.toolBarName = QStringLiteral("ToolBar2");
    v.searchButtonName = QStringLiteral("B_Localiza");
    v.searchButtonCaption = QStringLiteral("&Localizar");
    v.searchButtonInPanel = false;
    v.searchMenuCaption = QStringLiteral("&Localizar");
    v.panelMenuCaption = QStringLiteral("Localizar");
    v.panelMenuOnWholePanel = false;
    v.rowIdHidden = true;
    v.confirmsSingleRow = true;
    // FormShow then decides the first focus by Tag, which openWith sets, instead of by the panel's
    // visibility.
    v.keepsModeTag = true;
    v.gridEnterConfirms = false;
    v.comparisonsBold = false;
    v.clientWidth = 540;
    v.clientHeight = 438;
    return v;
}
}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TF_PesquisaGlobalBase(variant5(), parent), ToolBar2(ToolBar), B_Localiza(SearchButton) {}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, qint32 ResultField, qint32 DefaultField,
                                  qint32 DefaultOperator, pgStyle Style,
                                  const QString& OrderField) {
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style == pgWordSearch,
                    OrderField);
}
