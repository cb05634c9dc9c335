// The freight-on-purchases report window "Relatório de Frete de Compra": company, carrier,
// period, options and order, then Visualiza (preview) or Imprime (printer). Its data sets, the
// run of a report from the parameter values and the layout Rpt_Relatorio live in `dados`,
// shared with the headless run; the parameter controls only feed them.
#pragma once

#include <QPointer>

#include "forms/C_Print_Form5.h"
#include "reports/freight_purchase/freight_report.h"

class QCheckBox;
class QLabel;
class QToolButton;
class TNumEdit;

namespace ui {
class DateEdit;
class LookupList;
class RadioGroup;
}  // namespace ui

class TF_Rel_Frete_Compra : public TF_Print_Form5 {
    Q_OBJECT

public:
    explicit TF_Rel_Frete_Compra(QWidget* parent = nullptr);
    ~TF_Rel_Frete_Compra() override;

    static constexpr int clientWidth = 530;  // pixels
    static constexpr int clientHeight = 280;

    // The carrier list that b_Pessoa searches, as the word-search dialog receives it.
    static const QString carrierStatement;

    QLabel* Label1;  // "Empresa"
    ui::LookupList* DBLookupComboBox1;
    QLabel* Label2;  // "Transportadora"
    TNumEdit* NumEdit1;
    QToolButton* b_Pessoa;
    QLabel* lbpessoa;
    QLabel* Label3;  // "Período"
    ui::DateEdit* cxDateEdit1;
    ui::DateEdit* cxDateEdit2;
    QCheckBox* CheckBox1;  // "Imprimir Resumo"
    QCheckBox* CheckBox2;  // "Quebra Página"
    QLabel* Label4;        // "Ordenar por"
    ui::RadioGroup* Rdg_Ordenacao;

    rel_frete_compra::RelFreteCompra dados;

    void FormShow(QObject* Sender) override;
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void b_PessoaClick(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void B_VisualizaClick(QObject* Sender) override;

    // The controls' values as one run's parameters (B_VisualizaClick, steps 2 and 4).
    rel_frete_compra::Parametros parametros();
};

// The window of the latest Ex_F_Rel_Frete_Compra call (empty once that window is destroyed).
extern QPointer<TF_Rel_Frete_Compra> F_Rel_Frete_Compra;
