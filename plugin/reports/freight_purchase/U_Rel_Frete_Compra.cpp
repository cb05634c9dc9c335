#include "reports/freight_purchase/U_Rel_Frete_Compra.h"

constinit QPointer<TF_Rel_Frete_Compra> F_Rel_Frete_Compra;

TF_Rel_Frete_Compra::TF_Rel_Frete_Compra(QWidget* parent) : TF_Print_Form5(parent) {
    setObjectName(QStringLiteral("F_Rel_Frete_Compra"));
    setCaption(QStringLiteral("Relatório de Frete de Compra"));
}
