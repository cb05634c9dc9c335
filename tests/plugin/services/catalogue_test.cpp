// What the load registers: the fourteen interfaces, the counts of classes and types overall and
// per module, and the repeated load and unload.

#include <set>
#include <stdexcept>

#include "UDeDadosParaJSON.h"
#include "loaded_contracts.h"
#include "service_modules.h"

namespace {

// The zero defaults matter: a row written as {} in the per-module table expects a module that
// registers no classes or types.
struct ModuleCounts {
    std::size_t classes = 0, members = 0, enumerations = 0, arrays = 0, others = 0;
    bool operator==(const ModuleCounts&) const = default;
};

// Tallies a catalogue by walking its steps, without touching the registries. XSClass steps add one
// class and its members, XSInfo steps are split by type kind, and a step of another kind, such as
// PropName, adds nothing.
ModuleCounts count(const services::ModuleCatalogue& c) {
    ModuleCounts n;
    for (std::uint16_t i = 0; i < c.stepCount; ++i) {
        const auto& step = c.steps[i];
        if (step.kind == services::StepKind::XSClass) {
            ++n.classes;
            n.members += step.type->memberCount;
        } else if (step.kind == services::StepKind::XSInfo) {
            switch (step.type->kind) {
                case soap::TypeKind::Enumeration:
                    ++n.enumerations;
                    break;
                case soap::TypeKind::Array:
                case soap::TypeKind::ByteStream:
                    ++n.arrays;
                    break;
                default:
                    // Takes type kinds that are neither enumeration, array nor byte stream; in the
                    // table below only InvoiceCareServices1 expects some, two of them.
                    ++n.others;
            }
        }
    }
    return n;
}

}  // namespace

TEST_F(LoadedContracts, SoapInterfaceRegistryHoldsTheFourteenInterfacesInStartUpOrder) {
    std::vector<std::string> names;
    // Comparing vectors checks position as well as content, so an interface registered out of turn
    // fails even if the set is complete.
    for (const auto& e : soap::invRegistry()->interfaces()) names.push_back(e.type->name);
    const std::vector<std::string> expected = {"ISDMCep",
                                               "SiviraFullWebServiceSoap",
                                               "SiviraFullWebServiceHttpGet",
                                               "SiviraFullWebServiceHttpPost",
                                               "LeitorCarnesWS",
                                               "ICargas",
                                               "INFe",
                                               "ICTe",
                                               "IMDFe",
                                               "InvoiceCareServicesSoap",
                                               "ISDM",
                                               "VisiLog_Rotas_PRO_WSSoap",
                                               "WSTransacional",
                                               "ATMWebSvrPortType"};
    EXPECT_EQ(names, expected);
}

TEST_F(LoadedContracts, SoapTypeRegistryHoldsTheCatalogueBesidesTheBuiltIns) {
    const auto* types = soap::remTypeRegistry();
    std::size_t classes = 0, others = 0;
    // The built-ins fill the first builtinCount() places, so starting there leaves what the
    // modules added; the last loop confirms that prefix.
    for (std::size_t i = types->builtinCount(); i < types->types().size(); ++i)
        (types->types()[i].isClass ? classes : others)++;
    // These totals equal the sums of the per-module table below: 468 + 174 + 238 + 94 + 35 + 2 + 1
    // + 1 = 1013 classes, and 235 enumerations + 204 arrays + 2 others = 441. A catalogue change
    // has to be carried into both tests.
    EXPECT_EQ(classes, 1013u);
    EXPECT_EQ(others, 441u);
    for (std::size_t i = 0; i < types->builtinCount(); ++i) EXPECT_TRUE(types->types()[i].builtin);
}

TEST_F(LoadedContracts, SoapPerModuleCountsHold) {
    struct Case {
        const char* module;
        const services::ModuleCatalogue& catalogue;
        ModuleCounts expected;
    };
    // Freight-management modules: a type class and an element class per complex type.
    const Case cases[] = {
        {"WSCargas", WSCargas::catalogue(), {468, 2203, 91, 89, 0}},
        {"WSNFe", WSNFe::catalogue(), {174, 904, 50, 30, 0}},
        {"WSCTe", WSCTe::catalogue(), {238, 1058, 62, 49, 0}},
        {"WSMDFe", WSMDFe::catalogue(), {94, 453, 32, 17, 0}},
        {"WSIntegracaoRavex", WSIntegracaoRavex::catalogue(), {35, 346, 0, 16, 0}},
        {"WS_PamCard", WS_PamCard::catalogue(), {2, 4, 0, 1, 0}},
        {"WS_CEP", WS_CEP::catalogue(), {1, 6, 0, 1, 0}},
        {"WS_MDE", WS_MDE::catalogue(), {1, 14, 0, 1, 0}},
        {"InvoiceCareServices1", InvoiceCareServices1::catalogue(), {0, 0, 0, 0, 2}},
        {"U_RoterizacaoVisilogWS", U_RoterizacaoVisilogWS::catalogue(), {}},
        {"U_AverbacaoSeguroATM", U_AverbacaoSeguroATM::catalogue(), {}},
        {"WSIntegracaoSafeTrace", WSIntegracaoSafeTrace::catalogue(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const ModuleCounts n = count(c.catalogue);
        // Compared field by field so that a failure shows which count is off.
        EXPECT_EQ(n.classes, c.expected.classes);
        EXPECT_EQ(n.members, c.expected.members);
        EXPECT_EQ(n.enumerations, c.expected.enumerations);
        EXPECT_EQ(n.arrays, c.expected.arrays);
        EXPECT_EQ(n.others, c.expected.others);
    }
}

TEST_F(LoadedContracts, SoapEachClassIsRegisteredOncePerModule) {
    for (const services::ModuleCatalogue* c :
         {&WSCargas::catalogue(), &WSNFe::catalogue(), &WSCTe::catalogue(), &WSMDFe::catalogue(),
          &WSIntegracaoRavex::catalogue()}) {
        // Rebuilt for each module: two modules may register the same type name, but one module may
        // not do so twice.
        std::set<std::string> names;
        for (std::uint16_t i = 0; i < c->stepCount; ++i)
            if (c->steps[i].kind != services::StepKind::PropName) {
                EXPECT_TRUE(names.insert(c->steps[i].type->name).second)
                    << c->name << ": " << c->steps[i].type->name;
            }
    }
}

// Uses plain TEST because it drives the start-up itself; under the LoadedContracts fixture the
// modules would already be loaded.
TEST(SoapContractLifecycle, RepeatedLoadAndUnloadLeavesNothingAlive) {
    const auto& modules = startup::contractModules();
    // The framework must head the list: it is then initialised before the service modules and, in
    // the backward walk, finalised after them.
    ASSERT_STREQ(modules.front().name, "soap");
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (const auto& m : modules) m.initialize();
        EXPECT_EQ(soap::invRegistry()->interfaces().size(), 14u);
        EXPECT_EQ(UDeDadosParaJSON::ListaCamposTitulo->Count(), 58);
        // A module may come without a finalize function, hence the null test.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            if (it->finalize) it->finalize();
        // Null registries let the next cycle start from the same state as the first. The live
        // count below shows that the objects were destroyed too, which a null list pointer alone
        // would not prove.
        EXPECT_EQ(soap::invRegistry(), nullptr);
        EXPECT_EQ(soap::remTypeRegistry(), nullptr);
        EXPECT_EQ(UDeDadosParaJSON::ListaCamposTitulo, nullptr);
        EXPECT_EQ(UDeDadosParaJSON::TDeDadosParaJSON::liveCount(), 0u);
    }
}

TEST(SoapContractLifecycle, ServiceModuleBeforeTheFrameworkIsAnError) {
    // The throw is expected only while no interface registry exists, so the test stops here if an
    // earlier one left the framework loaded.
    ASSERT_EQ(soap::invRegistry(), nullptr);
    EXPECT_THROW(WSCargas::initialize(), std::logic_error);
}
