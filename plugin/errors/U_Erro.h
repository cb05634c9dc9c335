// The error dialog, the library's exception handler once DBSync has run: it shows the text the
// server's message catalogue gives for an error, keeps the raw message as technical information
// for the clipboard, and hands errors that announce accounting inconsistencies to the
// inconsistency window instead.
#pragma once

#include <QPointer>
#include <QString>
#include <exception>

#include "ui/form.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TF_Erro : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // Shows `error` to the user; an error raised while the dialog is already shown goes to the
    // default message box instead. Errors of the lookup and of the accounting branch leave it.
    void Translate(QObject* sender, const std::exception& error);
    void SpeedButton1Click(QObject* sender);
    void Copiarinformaestcnicas1Click(QObject* sender);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;
    QString sMensagemTecnica;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The memo's text as the clipboard carries it: every line followed by CR LF.
    QString memoText() const;
    void setMemoText(const QString& text);
    void ProcessaInconsistenciaContabil();

    bool showing_ = false;
};

extern QPointer<TF_Erro> F_Erro;
