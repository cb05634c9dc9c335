// What the entries that run without anybody at the screen share: the request as the report
// window's parameter values, and a message as one line on standard error.
#pragma once

#include <QString>

#include "host/exports.h"
#include "reports/freight_purchase/freight_report.h"

namespace host {

// The request as the window's parameter values; throws for what the window could not hold.
rel_frete_compra::Parametros parametrosDe(const FreteCompraArquivo& pedido);

// One line on standard error: line ends inside the message become blanks.
void writeLine(QString text);

}  // namespace host
