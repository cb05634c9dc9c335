#pragma once
// The twelve service modules. Each one's catalogue() and initialize() are generated from its
// data file in catalogue/; initialize() registers the module's contract.

#include "catalogue.h"

#define FRETE_SERVICE_MODULE(name)                \
    namespace name {                              \
    const services::ModuleCatalogue& catalogue(); \
    void initialize();                            \
    }

FRETE_SERVICE_MODULE(WS_CEP)
FRETE_SERVICE_MODULE(WSIntegracaoRavex)
FRETE_SERVICE_MODULE(WSIntegracaoSafeTrace)
FRETE_SERVICE_MODULE(WSCargas)
FRETE_SERVICE_MODULE(WSNFe)
FRETE_SERVICE_MODULE(WSCTe)
FRETE_SERVICE_MODULE(WSMDFe)
FRETE_SERVICE_MODULE(InvoiceCareServices1)
FRETE_SERVICE_MODULE(WS_MDE)
FRETE_SERVICE_MODULE(U_RoterizacaoVisilogWS)
FRETE_SERVICE_MODULE(WS_PamCard)
FRETE_SERVICE_MODULE(U_AverbacaoSeguroATM)

#undef FRETE_SERVICE_MODULE
