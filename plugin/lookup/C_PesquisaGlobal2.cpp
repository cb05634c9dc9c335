#include "lookup/C_PesquisaGlobal2.h"

constinit QPointer<TF_PesquisaGlobal2> F_PesquisaGlobal2;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(540, 438);
}
