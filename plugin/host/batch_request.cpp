/*
 * Turns the C request structure into checked report parameters and prints messages as single
 * lines. Bad dates, codes or sort order throw std::runtime_error, so a caller gets either a
 * complete set of values or none.
 */
#include "host/batch_request.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace host {
namespace {

QDate dateOf(std::int32_t yyyymmdd) {
    // Splits the decimal digits: 20240315 gives 2024, then 202403 % 100 = 3, then 15. An
    // impossible date such as 20240230 yields an invalid QDate, which parametrosDe rejects.
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

}  // namespace

rel_frete_compra::Parametros parametrosDe(const FreteCompraArquivo& pedido) {
    rel_frete_compra::Parametros p;
    p.empresa = pedido.empresa;
    p.transportadora = pedido.transportadora;
    p.dataInicial = dateOf(pedido.dataInicial);
    p.dataFinal = dateOf(pedido.dataFinal);
    if (!p.dataInicial.isValid() || !p.dataFinal.isValid())
        throw std::runtime_error("data inválida no pedido do relatório");
    // Infinity is no code the carrier's edit could hold; NaN fails the comparison.
    if (pedido.empresa < 0 || !(pedido.transportadora >= 0) || std::isinf(pedido.transportadora))
        throw std::runtime_error("empresa e transportadora são códigos de 0 ou mais");
    if (pedido.ordem != 'P' && pedido.ordem != 'E')
        throw std::runtime_error("a ordenação é P (Data e Placa) ou E (Fornecedor)");
    p.ordem = pedido.ordem;
    p.imprimeResumo = pedido.resumo != 0;
    p.quebraPagina = pedido.quebraPagina != 0;
    return p;
}

void writeLine(QString text) {
    // The pair goes first so that a CRLF becomes one blank; replacing single characters first
    // would leave two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "frete_compra: %s\n", qUtf8Printable(text.trimmed()));
    std::fflush(stderr);
}

}  // namespace host
