// Base of the grid-based consult windows: the toolbar grows Localizar, Detalhes, Imprime and a
// hidden Gráfico after Sair, and the window carries a print dialog.
#pragma once

#include <QString>
#include <QStringList>

#include "forms/C_Form5.h"
#include "ui/print_dialog.h"

namespace db {
class Query;
}

// The statement `lines` sorted ascending by the column `fieldName`, as a title click sorts it:
// everything from the last line holding "/* Clausula ORDER BY */" on is replaced by that marker
// and "ORDER BY \"<fieldName>\"" (double quotes doubled). Without such a line (or with it only
// on line 0) both markers are appended first, "/* Clausula WHERE */" then the ORDER BY one.
QStringList titleSortStatement(QStringList lines, const QString& fieldName);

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
    // Title click of a grid over the query `dataSet`: re-opens it sorted ascending by the
    // clicked column's field (see titleSortStatement), under the hourglass.
    void CliqueTitulo(db::Query& dataSet, const QString& fieldName);
};
