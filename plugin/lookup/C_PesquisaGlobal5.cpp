#include "lookup/C_PesquisaGlobal5.h"

constinit QPointer<TF_PesquisaGlobal5> F_PesquisaGlobal5;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(540, 438);
}
