#include "lookup/C_PesquisaGlobal.h"

constinit QPointer<TF_PesquisaGlobal> F_PesquisaGlobal;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : ui::Form(parent) {
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setCaption(QStringLiteral("Pesquisa "));
    resize(426, 336);
}
