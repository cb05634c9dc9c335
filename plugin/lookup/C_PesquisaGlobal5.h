// Word-search dialog over any SELECT of its caller. Base created at load; the filter panel,
// the grid and Open are completed with the lookup dialogs.
#pragma once

#include <QPointer>

#include "ui/form.h"

class TF_PesquisaGlobal5 : public ui::Form {
    Q_OBJECT

public:
    // Display style of Open: list only, or with the word filter.
    enum pgStyle { pgSingle, pgWordSearch };

    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    qint32 ResultField = 0;
    bool WordSearch = false;
    QPointer<QWidget> TableForm;
};

extern QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;
