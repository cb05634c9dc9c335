// Word-search dialog over any SELECT of its caller: lists its rows, narrows them by a column,
// a comparison and a word, and returns one column of the confirmed row. One search that finds
// a single row confirms it at once; ROWID columns are neither offered nor shown.
#pragma once

#include <QPointer>

#include "lookup/global_search_base.h"

class TF_PesquisaGlobal5 : public TF_PesquisaGlobalBase {
    Q_OBJECT

public:
    // Display style of Open: list only, or with the word filter.
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    qint32 ResultField = 0;   // present but unused: the column to return is Open's argument
    bool WordSearch = false;  // present but unused
    QPointer<QWidget> TableForm;

    QWidget* ToolBar2;
    QToolButton* B_Localiza;

    // Wraps `SQL`, opens it, shows the dialog modally and returns column `ResultField` (1-based)
    // of the confirmed row, or the null variant. A bad statement raises before the dialog shows.
    QVariant Open(const QString& SQL, qint32 ResultField, qint32 DefaultField,
                  qint32 DefaultOperator, pgStyle Style, const QString& OrderField);
};

extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
