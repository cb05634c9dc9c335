#include "errors/U_Erro.h"

#include <QPlainTextEdit>

constinit QPointer<TF_Erro> F_Erro;

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent), Memo1(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(479, 208);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
}

void TF_Erro::Translate(QObject*, const std::exception& error) {
    sMensagemTecnica = QString::fromUtf8(error.what());
    Memo1->setPlainText(sMensagemTecnica);
    showModal();
}
