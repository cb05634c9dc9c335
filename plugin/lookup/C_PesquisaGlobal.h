// Global search dialog over a query prepared by its caller. Base created at load; the dialog's
// controls and its Open are completed with the lookup dialogs.
#pragma once

#include <QPointer>
#include <QVariant>
#include <vector>

#include "ui/form.h"

class TF_PesquisaGlobal : public ui::Form {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    std::vector<QVariant> Results;
    qint32 ResultField = 0;
    bool WordSearch = false;
    QPointer<QWidget> TableForm;
};

extern QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;
