// The error dialog, the library's exception handler once DBSync has run. This base shows the
// error's own message; the message catalogue lookup, the accounting branch and the clipboard
// are completed with error reporting.
#pragma once

#include <QPointer>
#include <QString>
#include <exception>

#include "ui/form.h"

class QPlainTextEdit;

class TF_Erro : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // Shows `error` to the user.
    void Translate(QObject* sender, const std::exception& error);

    QPlainTextEdit* Memo1;
    QString sMensagemTecnica;
};

extern QPointer<TF_Erro> F_Erro;
