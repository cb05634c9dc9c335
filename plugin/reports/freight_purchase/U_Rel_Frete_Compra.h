// The freight-on-purchases report window "Relatório de Frete de Compra". Its data sets, the run
// of a report from the parameter values and the layout Rpt_Relatorio live in `dados`, shared
// with the headless run; the parameter controls feed them.
#pragma once

#include <QPointer>

#include "forms/C_Print_Form5.h"
#include "reports/freight_purchase/Rel_Frete_Compra_Dados.h"

class TF_Rel_Frete_Compra : public TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_Rel_Frete_Compra(QWidget* parent = nullptr);

    rel_frete_compra::RelFreteCompra dados;
};

// The window of the latest Ex_F_Rel_Frete_Compra call (empty once that window is destroyed).
extern QPointer<TF_Rel_Frete_Compra> F_Rel_Frete_Compra;
