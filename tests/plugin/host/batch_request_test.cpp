// host::parametrosDe: the headless request as the report window's values, or a refusal.
#include "host/batch_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

FreteCompraArquivo pedido(double transportadora, std::int32_t inicial = 20250301,
                          std::int32_t final_ = 20250331, char ordem = 'P') {
    FreteCompraArquivo p{};
    p.tamanho = sizeof p;
    p.empresa = 1;
    p.transportadora = transportadora;
    p.dataInicial = inicial;
    p.dataFinal = final_;
    p.ordem = ordem;
    p.dispositivo = "PDFFile";
    p.arquivo = "/tmp/x.pdf";
    return p;
}

TEST(HostBatchRequest, TakesTheWindowsValues) {
    const auto p = host::parametrosDe(pedido(12, 20240229, 20241231, 'E'));
    EXPECT_EQ(p.transportadora, 12);
    EXPECT_EQ(p.dataInicial, QDate(2024, 2, 29));
    EXPECT_EQ(p.dataFinal, QDate(2024, 12, 31));
    EXPECT_EQ(p.ordem, 'E');
}

// What the carrier's numeric edit could not hold is refused, not run as a report without rows.
// Infinity passed the "0 or more" check once (the fuzz target's input in
// fuzz/regressions/parametros).
TEST(HostBatchRequest, RefusesWhatTheWindowCouldNotHold) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* why;
        FreteCompraArquivo request;
    } cases[] = {
        {"infinite carrier", pedido(inf)},
        {"negative infinite carrier", pedido(-inf)},
        {"NaN carrier", pedido(nan)},
        {"negative carrier", pedido(-1)},
        {"30 February", pedido(0, 20250230)},
        {"month 13", pedido(0, 20250301, 20251301)},
        {"negative date", pedido(0, -20250301)},
        {"order X", pedido(0, 20250301, 20250331, 'X')},
    };
    for (const auto& c : cases)
        EXPECT_THROW(host::parametrosDe(c.request), std::runtime_error) << c.why;
}

}  // namespace
