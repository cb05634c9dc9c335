// Word-search dialog over any SELECT of its caller, the older sibling of TF_PesquisaGlobal5: no
// sort column in Open, "Contendo" first among the comparisons, the search button in the filter
// panel, Enter anywhere in the panel searching, and a search that only lists the rows.
#pragma once

#include <QPointer>

#include "lookup/global_search_base.h"

class TF_PesquisaGlobal2 : public TF_PesquisaGlobalBase {
    Q_OBJECT

public:
    // Display style of Open: list only, or with the word filter.
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    qint32 ResultField = 0;   // present but unused: the column to return is Open's argument
    bool WordSearch = false;  // present but unused
    QPointer<QWidget> TableForm;

    QWidget* ToolBar1;
    QToolButton* B_Pesquisa;

    // Wraps `SQL`, opens it, shows the dialog modally and returns column `ResultField` (1-based)
    // of the confirmed row, or the null variant. A bad statement raises before the dialog shows.
    QVariant Open(const QString& SQL, qint32 ResultField, qint32 DefaultField,
                  qint32 DefaultOperator, pgStyle Style);

protected:
    void showEvent(QShowEvent* event) override;
};

extern QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;
