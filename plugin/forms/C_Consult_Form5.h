// Base of the grid-based consult windows: the toolbar grows Localizar, Detalhes, Imprime and a
// hidden Gráfico after Sair, and the window carries a print dialog.
#pragma once

#include "forms/C_Form5.h"
#include "ui/print_dialog.h"

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QWidget* ToolButton1;  // divider
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;
    ui::PrintDialog PrintDialog1;

    // Takes the focus off the focused control, so its exit processing runs and a pending edit
    // is committed before the caller goes on.
    virtual void B_LocalizaClick(QObject* Sender);
};
