#include "module_startup.h"

#include "UDeDadosParaJSON.h"
#include "registry_dump.h"
#include "service_modules.h"
#include "soap/framework.h"

namespace startup {

const std::vector<Module>& contractModules() {
    // The service modules have no shut-down work: their registrations go with the registries,
    // which the framework destroys last. The JSON field lists depend on nothing and nothing reads
    // them, so they start after the registrations and are released first.
    static const std::vector<Module> kModules = {
        {"soap", &soap::startFramework, &soap::stopFramework},
        {"WS_CEP", &WS_CEP::initialize, nullptr},
        {"WSIntegracaoRavex", &WSIntegracaoRavex::initialize, nullptr},
        {"WSIntegracaoSafeTrace", &WSIntegracaoSafeTrace::initialize, nullptr},
        {"WSCargas", &WSCargas::initialize, nullptr},
        {"WSNFe", &WSNFe::initialize, nullptr},
        {"WSCTe", &WSCTe::initialize, nullptr},
        {"WSMDFe", &WSMDFe::initialize, nullptr},
        {"InvoiceCareServices1", &InvoiceCareServices1::initialize, nullptr},
        {"WS_MDE", &WS_MDE::initialize, nullptr},
        {"U_RoterizacaoVisilogWS", &U_RoterizacaoVisilogWS::initialize, nullptr},
        {"WS_PamCard", &WS_PamCard::initialize, nullptr},
        {"U_AverbacaoSeguroATM", &U_AverbacaoSeguroATM::initialize, nullptr},
        {"UDeDadosParaJSON", &UDeDadosParaJSON::initialize, &UDeDadosParaJSON::finalize},
    };
    return kModules;
}

}  // namespace startup

// Exported for `erp-host --dump-registry`, which finds it with dlsym. It lives beside the module
// list so that linking the start-up list into the plug-in also links this entry.
extern "C" __attribute__((visibility("default"))) void FreteCompra_DumpRegistry(int fd) {
    services::dumpRegistry(fd);
}
