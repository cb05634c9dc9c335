// The report's statements as the server defines them (server/statements/*.sql), embedded at
// build time so that the window, the headless run, the tests and the benchmarks share one text.
#pragma once

#include <QStringList>

namespace rel_frete_compra {

enum class Statement { Empresa, Relatorio, Resumo, Metas, Descontos };

// The statement as lines, blank lines included; the file's final line end is not a line.
QStringList statementLines(Statement which);

}  // namespace rel_frete_compra
