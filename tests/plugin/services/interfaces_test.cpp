// Interfaces, default actions, styles and the operation and parameter details.

#include "loaded_contracts.h"

namespace {
// Only the end of the namespace is matched, so the checks do not depend on what precedes it.
constexpr std::string_view kSgt = "/SGT.WebService";
}

TEST_F(LoadedContracts, SoapInterfacesCarryTheirCatalogueEntries) {
    struct Case {
        const char* name;
        const char* guid;
        const char* encoding;
        bool document;
        int operations;
        bool details;  // operation and parameter details registered
    };
    // The operation counts must match the registered interfaces exactly. The last column is true
    // for the four freight interfaces and WSTransacional; the others register their operations
    // without further details.
    const Case cases[] = {
        {"ISDMCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", "utf-8", false, 9, false},
        {"SiviraFullWebServiceSoap", "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}", "utf-8", true, 27,
         false},
        {"SiviraFullWebServiceHttpGet", "{B967EE7D-5068-8102-A688-E873E4CF59D9}", "utf-8", false,
         11, false},
        {"SiviraFullWebServiceHttpPost", "{6C49A10C-1583-6431-6EDC-3E776CC236E0}", "utf-8", false,
         11, false},
        {"LeitorCarnesWS", "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", "UTF-8", true, 1, false},
        {"ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", "utf-8", true, 101, true},
        {"INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", "utf-8", true, 34, true},
        {"ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", "utf-8", true, 42, true},
        {"IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", "utf-8", true, 11, true},
        {"InvoiceCareServicesSoap", "{FD8528D2-28B5-6B58-DB7B-2B480F856475}", "utf-8", true, 2,
         false},
        {"ISDM", "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}", "utf-8", false, 9, false},
        {"VisiLog_Rotas_PRO_WSSoap", "{9077118E-58D1-808B-0617-66BCB229FBDB}", "utf-8", true, 3,
         false},
        {"WSTransacional", "{A6A849BF-5D18-B19D-674A-39B261FB9539}", "", true, 1, true},
        {"ATMWebSvrPortType", "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", "ISO-8859-1", false, 7,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // intf throws if the name is not registered, which fails the test at that row and leaves
        // the later rows unchecked.
        const auto& e = intf(c.name);
        EXPECT_STREQ(e.type->guid, c.guid);
        EXPECT_EQ(e.encoding, c.encoding);
        EXPECT_EQ(e.isDocumentStyle(), c.document);
        EXPECT_EQ(e.type->operationCount, c.operations);
        EXPECT_TRUE(e.hasDefaultAction) << "an empty pattern is registered too";
        EXPECT_EQ(e.documentation, "");
        EXPECT_EQ(e.externalName, "");
        // Details are all or nothing: ICargas must have 101 method entries for its 101 operations,
        // while ISDM must have none despite its 9 operations.
        EXPECT_EQ(e.methods.size(), c.details ? static_cast<std::size_t>(c.operations) : 0u);
    }
}

TEST_F(LoadedContracts, SoapDefaultActionsFollowTheirPatterns) {
    // Read from the registry and used as the prefix of the expected actions, so these checks cover
    // the pattern and not the namespace, which has its own test below.
    const std::string dotnet = intf("ICargas").ns;
    EXPECT_EQ(intf("ICargas").soapAction("GerarCarregamento"),
              dotnet + "ICargas/GerarCarregamento");
    EXPECT_EQ(intf("IMDFe").soapAction("BuscarMDFes"), dotnet + "IMDFe/BuscarMDFes");
    // Here the operation name follows the namespace directly, whereas the freight interfaces put
    // their own name and a slash in between: ICargas/GerarCarregamento against plain
    // ObterDadosNFe.
    EXPECT_EQ(intf("InvoiceCareServicesSoap").soapAction("ObterDadosNFe"),
              dotnet + "ObterDadosNFe");
    // The urn-based services separate namespace and operation with #, so the action for
    // XmlArmazenado is the interface's namespace, # and the name.
    EXPECT_EQ(intf("ISDM").soapAction("XmlArmazenado"), "urn:U_SDM-ISDM#XmlArmazenado");
    EXPECT_EQ(intf("ISDMCep").soapAction("ConsultaCep"), "urn:U_SDM-ISDMCep#ConsultaCep");
    EXPECT_EQ(intf("ATMWebSvrPortType").soapAction("averbaCTe"), "urn:ATMWebSvr#averbaCTe");
    // This namespace ends in Service.asmx without a slash, so the expected action adds one before
    // the operation name.
    EXPECT_EQ(intf("SiviraFullWebServiceSoap").soapAction("Autenticar"),
              intf("SiviraFullWebServiceSoap").ns + "/Autenticar");
    for (const char* empty : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost",
                              "LeitorCarnesWS", "WSTransacional"})
        EXPECT_EQ(intf(empty).defaultAction, "") << empty;
}

TEST_F(LoadedContracts, SoapNamespacesAreSharedWhereTheServicesShareThem) {
    const std::string dotnet = intf("ICargas").ns;
    for (const char* name :
         {"INFe", "ICTe", "IMDFe", "InvoiceCareServicesSoap", "VisiLog_Rotas_PRO_WSSoap"})
        EXPECT_EQ(intf(name).ns, dotnet) << name;
    const std::string ravex = intf("SiviraFullWebServiceSoap").ns;
    // The two HTTP bindings are compared with this value below, so its ending is checked first.
    EXPECT_TRUE(ravex.ends_with("sivirafull/Service.asmx")) << ravex;
    EXPECT_EQ(intf("SiviraFullWebServiceHttpGet").ns, ravex);
    EXPECT_EQ(intf("SiviraFullWebServiceHttpPost").ns, ravex);
    // Links both registries: the lookup takes the interface's namespace, and the type it finds
    // must carry exactly that namespace and not just end with it.
    EXPECT_EQ(typeClass(ravex, "Retorno").ns, ravex) << "the partner's types share its namespace";
    // XML namespaces are compared character by character, so a trailing slash gained or lost would
    // make a different namespace. One partner has it and the other does not.
    EXPECT_TRUE(intf("LeitorCarnesWS").ns.ends_with("/"));
    EXPECT_FALSE(intf("WSTransacional").ns.ends_with("/"));
    EXPECT_EQ(intf("ISDM").ns, "urn:U_SDM-ISDM");
    EXPECT_EQ(intf("ATMWebSvrPortType").ns, "urn:ATMWebSvr");
}

TEST_F(LoadedContracts, SoapFreightOperationsReturnTheirResultElementWithFlags5) {
    for (const char* name : {"ICargas", "INFe", "ICTe", "IMDFe"}) {
        const auto& e = intf(name);
        // Guards the indexing below: methods[i] and operations[i] are read side by side and must
        // describe the same operation, which the name check in the loop confirms.
        ASSERT_EQ(e.methods.size(), e.type->operationCount) << name;
        for (std::uint16_t i = 0; i < e.type->operationCount; ++i) {
            const std::string op = e.type->operations[i].name;
            SCOPED_TRACE(std::string(name) + "." + op);
            const auto& m = e.methods[i];
            EXPECT_EQ(m.name, op);
            EXPECT_EQ(m.externalName, "");
            // The result element is named after the operation: BuscarMDFes must give
            // ReturnName="BuscarMDFesResult".
            EXPECT_EQ(m.returnAttributes, "[ReturnName=\"" + op + "Result\"]");
            // The result is described twice with different flags: 5 on the method itself and 4 on
            // its entry in the parameter list.
            EXPECT_EQ(m.returnFlags, 5);
            // back() needs at least one entry. The result is expected last, after the operation's
            // registered parameters.
            ASSERT_FALSE(m.params.empty());
            const auto& ret = m.params.back();
            EXPECT_EQ(ret.name, op + "Result");
            EXPECT_EQ(ret.flags, 4);
            EXPECT_EQ(soap::attributeValue(ret.attributes, "Namespace").ends_with(kSgt), true);
        }
    }
}

TEST_F(LoadedContracts, SoapFreightParametersAreRegisteredByTheirType) {
    struct Case {
        const char* intf;
        const char* op;
        const char* param;
        int flags;             // -1: not registered
        const char* nsSuffix;  // namespace attribute ends with this ("" = no attributes)
        const char* itemName;
    };
    // Not every parameter gets an entry: AverbarCarga registers forma with flags 0 and a
    // namespace, but nothing for novoValorMercadoria. AgruparCargas.ProtocoloCargas shows an
    // array: flags 4, the namespace of the serialization arrays and the item name int.
    const Case cases[] = {
        {"ICargas", "AlterarQuantidadeContainerBooking", "numeroBooking", 4, "", ""},
        {"ICargas", "AlterarQuantidadeContainerBooking", "novaQuantidade", -1, "", ""},
        {"ICargas", "InformarSeparacaoMercadoria", "protocolo", -1, "", ""},
        {"ICargas", "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", -1, "", ""},
        {"ICargas", "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", 4, "", ""},
        {"ICargas", "AverbarCarga", "forma", 0, "/Dominio.Enumeradores", ""},
        {"ICargas", "AverbarCarga", "novoValorMercadoria", -1, "", ""},
        {"ICargas", "AtualizarFaixaTemperatura", "faixaInicial", 4, "", ""},
        {"ICargas", "AgruparCargas", "ProtocoloCargas", 4, "/Serialization/Arrays", "int"},
        {"ICargas", "GerarEncaixeRetira", "carregamentoIntegracao", 4,
         "WebService.Carregamento.EncaixeRetira", ""},
        {"ICargas", "AtualizarStatusPreCarga", "etapas", 4, "WebService.GestaoPatio",
         "AtualizacaoStatusEtapa"},
        {"INFe", "EnviarStreamImagemCanhoto", "imagem", 0, "/Message", ""},
        {"INFe", "EnviarImagemCanhoto", "dataEntregaNotaCliente", 4, "", ""},
        {"INFe", "InformarNotasFiscaisPorNumeroControle", "notasFiscais", 4, "Embarcador.NFe",
         "NotaFiscal"},
        {"ICTe", "BuscarCTes", "tipoDocumentoRetorno", 0, "Embarcador.Enumeradores", ""},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "dataEvento", -1, "", ""},
        {"IMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", 0, "/Dominio.Enumeradores", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "." + c.param);
        const auto* m = intf(c.intf).method(c.op);
        // Stops the whole test, not just this row, because m is dereferenced on the next line.
        ASSERT_NE(m, nullptr);
        const auto* p = m->param(c.param);
        if (c.flags < 0) {
            // A null result is the expected outcome for these rows, so the loop moves on before p
            // is dereferenced.
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->flags, c.flags);
        EXPECT_EQ(p->externalName, "");
        // The rows without a namespace need their own branch: every string ends with an empty
        // suffix, so ends_with would accept whatever attributes were registered.
        if (*c.nsSuffix == 0) {
            EXPECT_EQ(p->attributes, "");
        } else {
            // Checks the two attributes separately, so the row need not spell out the complete
            // attribute text or the full namespace.
            EXPECT_TRUE(soap::attributeValue(p->attributes, "Namespace").ends_with(c.nsSuffix))
                << p->attributes;
            EXPECT_EQ(soap::attributeValue(p->attributes, "ArrayItemName"), c.itemName);
        }
    }
}

TEST_F(LoadedContracts, SoapKeyValuePartnerUsesUnqualifiedElements) {
    const auto& e = intf("WSTransacional");
    EXPECT_EQ(e.encoding, "");
    ASSERT_EQ(e.methods.size(), 1u);
    const auto& execute = e.methods[0];
    EXPECT_EQ(execute.returnAttributes, "[ReturnName=\"return\"]");
    // 9 is 8 + 1. The entries below carry 8 alone, so the method's value differs from that of its
    // result entry by the bit 1, just as 5 and 4 do for the freight operations.
    EXPECT_EQ(execute.returnFlags, 9);
    // Two entries: the one input arg0 and then the result, which comes last here as in the freight
    // interfaces but is called "return" and not after the operation.
    ASSERT_EQ(execute.params.size(), 2u);
    EXPECT_EQ(execute.params[0].name, "arg0");
    EXPECT_EQ(execute.params[0].flags, 8);
    EXPECT_EQ(execute.params[1].name, "return");
    EXPECT_EQ(execute.params[1].flags, 8);
    EXPECT_EQ(execute.params[1].attributes, "[ArrayItemName=\"fields\"]");
}

TEST_F(LoadedContracts, SoapOperationsKeepTheirSignatures) {
    const auto& atm = *intf("ATMWebSvrPortType").type;
    // Operations are addressed by position, so the name is checked first; otherwise an inserted
    // operation would show up only as a puzzling parameter count.
    EXPECT_STREQ(atm.operations[4].name, "averbaATM");
    EXPECT_EQ(atm.operations[4].paramCount, 49);
    const auto& cep = *intf("ISDMCep").type;
    EXPECT_STREQ(cep.operations[0].name, "AS_ApplyUpdates");
    // Consecutive parameters with different modes: the fourth is passed both ways, the fifth only
    // comes back.
    EXPECT_EQ(cep.operations[0].params[3].mode, soap::ParamMode::InOut);
    EXPECT_EQ(cep.operations[0].params[4].mode, soap::ParamMode::Out);
    EXPECT_EQ(cep.operations[6].result, nullptr) << "AS_Execute is a procedure";
    // Where a result type is also a global element, the HTTP bindings return the element.
    const auto& soapBinding = *intf("SiviraFullWebServiceSoap").type;
    const auto& get = *intf("SiviraFullWebServiceHttpGet").type;
    EXPECT_STREQ(soapBinding.operations[5].name, "Autenticar");
    EXPECT_STREQ(get.operations[2].name, "Autenticar");
    // Compares addresses, not names: the HTTP binding's result type must have the very type
    // returned by the SOAP binding as its parent. Elsewhere a null parent marks the type classes,
    // so this result is the element class.
    EXPECT_EQ(get.operations[2].result->parent, soapBinding.operations[5].result);
}
