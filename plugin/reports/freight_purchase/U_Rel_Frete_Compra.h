// The freight-on-purchases report window. Base for now: the parameter controls, queries and
// layout are completed with the report.
#pragma once

#include <QPointer>

#include "forms/C_Print_Form5.h"

class TF_Rel_Frete_Compra : public TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_Rel_Frete_Compra(QWidget* parent = nullptr);
};

// The window of the latest Ex_F_Rel_Frete_Compra call (empty once that window is destroyed).
extern QPointer<TF_Rel_Frete_Compra> F_Rel_Frete_Compra;
