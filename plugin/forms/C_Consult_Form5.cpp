/*
 * Adds the consult buttons to the base window and re-sorts a grid's query when a title is clicked.
 * CliqueTitulo passes the query's current text through titleSortStatement and opens the result, so
 * a click starts from the statement that the previous one left.
 */
#include "forms/C_Consult_Form5.h"

#include "db/db.h"
#include "ui/interaction.h"

QStringList titleSortStatement(QStringList lines, const QString& fieldName) {
    const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
    const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
    qsizetype order = 0;
    for (qsizetype i = lines.size() - 1; i > 0; --i)
        if (lines[i].contains(orderMarker)) {
            order = i;
            break;
        }
    // A marker on the first line counts as none: the sort clause never replaces the whole text.
    if (order != 0)
        lines.erase(lines.begin() + order, lines.end());
    else
        lines << whereMarker;
    QString quoted = fieldName;
    // Doubling keeps a quote inside the name from ending the identifier: A"B is written as "A""B".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    lines << orderMarker << QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"');
    return lines;
}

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
    // The lambda calls a virtual method, so a descendant's override runs without binding the
    // button again.
    B_Localiza->OnClick = [this](QObject* sender) { B_LocalizaClick(sender); };
}

void TF_Consult_Form5::B_LocalizaClick(QObject*) {
    // focusWidget() is null when nothing in the window has had the focus.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(db::Query& dataSet, const QString& fieldName) {
    // Declared first, so the hourglass covers the reopening and ends with this scope, also when
    // open() throws.
    const ui::BusyCursor busy;
    dataSet.setSql(titleSortStatement(dataSet.sql(), fieldName));
    dataSet.open();
}
