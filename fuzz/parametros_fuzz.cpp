// The headless entry's request turned into the report window's values: either refused with a
// reason or values the window can hold (valid dates equal to the request's, codes of 0 or more
// that are finite, one of the two orders).
#include <QDate>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "fuzz_support.h"
#include "host/batch_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    FreteCompraArquivo pedido{};
    pedido.tamanho = sizeof pedido;
    pedido.empresa = in.ConsumeIntegral<int32_t>();
    // Any double the host could pass, infinities and NaNs included.
    pedido.transportadora = in.ConsumeBool() ? std::bit_cast<double>(in.ConsumeIntegral<uint64_t>())
                                             : double(in.ConsumeIntegral<int32_t>());
    // Mostly dates in the yyyymmdd range, where the faults would be.
    pedido.dataInicial =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 100000000) : in.ConsumeIntegral<int32_t>();
    pedido.dataFinal =
        in.ConsumeBool() ? in.ConsumeIntegralInRange(-1, 100000000) : in.ConsumeIntegral<int32_t>();
    pedido.ordem = in.ConsumeIntegral<char>();
    pedido.resumo = in.ConsumeIntegral<uint8_t>();
    pedido.quebraPagina = in.ConsumeIntegral<uint8_t>();
    const std::string dispositivo = in.ConsumeRandomLengthString(16);
    const std::string arquivo = in.ConsumeRemainingBytesAsString();
    pedido.dispositivo = dispositivo.c_str();
    pedido.arquivo = arquivo.c_str();

    rel_frete_compra::Parametros p;
    try {
        p = host::parametrosDe(pedido);
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(*e.what() != 0, QString());
        return 0;
    }
    const auto yyyymmdd = [](const QDate& d) {
        return d.year() * 10000 + d.month() * 100 + d.day();
    };
    const QString detail = QStringLiteral("empresa %1 transportadora %2 datas %3 %4")
                               .arg(pedido.empresa)
                               .arg(pedido.transportadora)
                               .arg(pedido.dataInicial)
                               .arg(pedido.dataFinal);
    FUZZ_CHECK(p.dataInicial.isValid() && yyyymmdd(p.dataInicial) == pedido.dataInicial, detail);
    FUZZ_CHECK(p.dataFinal.isValid() && yyyymmdd(p.dataFinal) == pedido.dataFinal, detail);
    FUZZ_CHECK(p.empresa >= 0 && p.empresa == pedido.empresa, detail);
    FUZZ_CHECK(std::isfinite(p.transportadora) && p.transportadora >= 0, detail);
    FUZZ_CHECK(p.ordem == 'P' || p.ordem == 'E', detail);
    FUZZ_CHECK(p.imprimeResumo == (pedido.resumo != 0), detail);
    FUZZ_CHECK(p.quebraPagina == (pedido.quebraPagina != 0), detail);
    return 0;
}
