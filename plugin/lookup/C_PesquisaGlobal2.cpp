/*
 * Configures the shared search dialog as TF_PesquisaGlobal2. variant2 fills a Variant, the
 * constructor hands it to the base, which builds the widgets from it, and Open passes its
 * arguments to openWith. Centring the form is the one step added here, done before the base's show
 * handling puts the focus in place.
 */
#include "lookup/C_PesquisaGlobal2.h"

#include <QGuiApplication>
#include <QScreen>

constinit QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

namespace {
TF_PesquisaGlobalBase::Variant variant2() {
    TF_PesquisaGlobalBase::Variant v;
    v.formName = QStringLiteral("F_PesquisaGlobal2");
    // The order is part of Open's contract: DefaultOperator is a 1-based position in this list, so
    // 1 selects "Contendo" and 4 selects "=".
    v.comparisons = {
        QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
        QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
    v.panelHeight = 51;
    v.toolBarName = QStringLiteral("ToolBar1");
    v.searchButtonName = QStringLiteral("B_Pesquisa");
    v.searchButtonCaption = QStringLiteral("&Pesquisar");
    v.searchButtonInPanel = true;
    v.searchMenuCaption = QStringLiteral("&Pesquisar");
    v.panelMenuCaption = QStringLiteral("&Localizar");
    v.panelMenuOnWholePanel = true;
    v.rowIdHidden = false;
    v.confirmsSingleRow = false;
    v.keepsModeTag = false;
    v.gridEnterConfirms = true;
    v.comparisonsBold = true;
    v.clientWidth = 705;
    v.clientHeight = 440;
    return v;
}
}  // namespace

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TF_PesquisaGlobalBase(variant2(), parent), ToolBar1(ToolBar), B_Pesquisa(SearchButton) {}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, qint32 ResultField, qint32 DefaultField,
                                  qint32 DefaultOperator, pgStyle Style) {
    // The empty last argument is the sort column, so the statement starts without an ORDER BY
    // until a title is clicked.
    return openWith(SQL, ResultField, DefaultField, DefaultOperator, Style == pgWordSearch, {});
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* event) {
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TF_PesquisaGlobalBase::showEvent(event);
}
