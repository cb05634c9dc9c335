#include "forms/C_Consult_Form5.h"

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent)
    : TF_Single_Form5(parent),
      ToolButton1(ToolBar1->addDivider(QStringLiteral("ToolButton1"))),
      B_Localiza(ToolBar1->addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"))),
      b_detalhe(ToolBar1->addButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                    QStringLiteral("Exibir detalhes do item selecionado"))),
      b_imprime(ToolBar1->addButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir os dados da consulta"))),
      b_grafico(ToolBar1->addButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                    QStringLiteral("Exibir o gráfico da consulta"))) {
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setCaption(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    b_grafico->setVisible(false);
    B_Localiza->OnClick = [this](QObject* sender) { B_LocalizaClick(sender); };
}

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}
