// Data-contract classes as registered: members and flags, shared types, enumerations, companion
// flags, what is written, and what the destructor frees.

#include <memory>

#include "loaded_contracts.h"
#include "soap/remotable.h"
#include "soap/xml_writer.h"

namespace {

// Releases made directly by one owner, as "member" names in order.
const soap::Remotable* gOwner = nullptr;
// Kept at namespace scope because record, installed as a plain function, has no object of its own
// to store results in.
std::vector<std::string> gReleased;

// Notes a release only if the object under test made it. Destroying an owned object can release
// that object's own members in turn, and the address comparison keeps those out of the list.
void record(const soap::Remotable& owner, const soap::MemberInfo& member, const void*) {
    if (&owner == gOwner) gReleased.push_back(member.name);
}

// Adds release tracking to the loaded contracts. A test points gOwner at one object, lets it go
// out of scope and then compares gReleased with the expected member names.
class ContractObjects : public LoadedContracts {
protected:
    void SetUp() override {
        LoadedContracts::SetUp();
        gReleased.clear();
        soap::Remotable::setReleaseObserver(&record);
    }
    void TearDown() override {
        // Undone in the reverse of SetUp: the observer goes first, so releases made while the
        // modules shut down are not recorded, and gOwner no longer holds the address of a
        // destroyed object.
        soap::Remotable::setReleaseObserver(nullptr);
        gOwner = nullptr;
        LoadedContracts::TearDown();
    }

    // A new object of a class member's type (or of its array's item type).
    static std::unique_ptr<soap::Remotable> make(const soap::TypeInfo& cls, std::string_view name) {
        // An array type carries the type of its elements in item, so "Schedules" yields one
        // schedule object and not an array; a member without an item type yields an object of the
        // member's own type.
        const soap::TypeInfo* t = member(cls, name).type;
        return std::make_unique<soap::Remotable>(t->item ? *t->item : *t);
    }
    // Builds n separate objects; the caller passes the list on to setItems, which takes over the
    // ownership held by the unique_ptrs.
    static soap::Remotable::Items items(const soap::TypeInfo& cls, std::string_view name, int n) {
        soap::Remotable::Items list;
        for (int i = 0; i < n; ++i) list.push_back(make(cls, name));
        return list;
    }
    std::string xml(const soap::Remotable& o) {
        return soap::writeElement(o, o.typeInfo().xmlName, soap::remTypeRegistry());
    }
};

// Reduces a class to values that can be compared across modules: member name, XML name and
// namespace of the member's type, and flags, in declaration order. Type pointers are left out,
// since modules may hold separate descriptions of the same type.
std::vector<std::tuple<std::string, std::string, std::string, int>> shape(const soap::TypeInfo& c) {
    std::vector<std::tuple<std::string, std::string, std::string, int>> s;
    for (std::uint16_t i = 0; i < c.memberCount; ++i)
        s.emplace_back(c.members[i].name, c.members[i].type->xmlName, c.members[i].type->ns,
                       c.members[i].flags);
    return s;
}

}  // namespace

TEST_F(ContractObjects, SoapSharedTypesAreIdenticalInEveryModuleThatUsesThem) {
    struct Case {
        const char* ns;
        const char* name;
        std::size_t modules;
    };
    const Case cases[] = {
        {"Embarcador.Carga", "Porto", 4},      {"Embarcador.Carga", "TerminalPorto", 4},
        {"Embarcador.Carga", "Viagem", 4},     {"Embarcador.Carga", "Schedule", 4},
        {"WebService.Carga", "Protocolos", 3}, {"Embarcador.Pessoas", "Pessoa", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading dot makes the suffix start at a namespace segment, so a longer segment that
        // merely ends in the same letters does not match.
        auto found = typeClasses(std::string(".") + c.ns, c.name);
        // Has to be an ASSERT: front() below needs at least one entry.
        ASSERT_EQ(found.size(), c.modules);
        for (const auto* e : found) EXPECT_EQ(shape(*e->type), shape(*found.front()->type));
        // Each type class comes with its element class under the same XML identity.
        EXPECT_EQ(soap::remTypeRegistry()->findByXml(found.front()->ns, c.name).size(),
                  2 * c.modules);
    }
}

TEST_F(ContractObjects, SoapMembersCarryTheFreightManagementFlags) {
    struct Case {
        const char* ns;
        const char* cls;
        const char* member;
        int flags;
    };
    // The rows follow two bits: 1 appears where the member is not required, 4 where its type can
    // be null. So int gives 1, int? gives 1 + 4 = 5, a required string 4 and a required int 0.
    const Case cases[] = {
        {"Embarcador.Carga", "DivisaoCapacidadeModeloVeicular", "Coluna", 5},  // int?
        {"Embarcador.Carga", "DivisaoCapacidadeModeloVeicular", "Codigo", 1},  // int
        {"Embarcador.Carga", "DivisaoCapacidadeModeloVeicular", "Descricao", 5},
        {"Embarcador.Carga", "DivisaoCapacidadeModeloVeicular", "UnidadeDeMedida", 5},
        {"Embarcador.Carga", "Container", "TipoPropriedade", 1},              // enumeration
        {"WebService.Carga", "CargaIntegracao", "AcondicionamentoCarga", 5},  // enumeration?
        {"WebService.Carga", "Booking", "Reference", 4},                      // required string
        {"WebService.Carga", "Booking", "ModeOfTransport", 0},                // required int
        {"WebService.Carga", "Carga", "Motoristas", 5},                       // array
        {"Embarcador.Frete", "FreteRota", "rotaSemFrete", 5},                 // anyType
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.member);
        EXPECT_EQ(member(typeClass(std::string(".") + c.ns, c.cls), c.member).flags, c.flags);
    }
}

TEST_F(ContractObjects, SoapEnumerationValuesAreKeptAsWritten) {
    struct Case {
        const char* name;
        const char* value;
        int ordinal;
    };
    const Case cases[] = {{"TipoContaBanco", "Poupança", 2},
                          {"TipoComponenteFrete", "TODOS", 0},
                          {"ParametroRateioFormula", "todos", 0},
                          {"TipoEmbarcacao", "LançamentoDeLinhas", 50},
                          {"ModalidadePagamentoFrete", "A_Pagar", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const soap::TypeInfo* found = nullptr;
        // There is no early exit, so when several modules register the same enumeration, the last
        // one registered is the one checked.
        for (const auto& e : soap::remTypeRegistry()->types())
            if (e.type->kind == soap::TypeKind::Enumeration && e.xmlName() == c.name)
                found = e.type;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(soap::enumOrdinal(*found, c.value), c.ordinal);
    }
}

TEST_F(ContractObjects, SoapViagemFreesScheduleItemsThenItsObjectsInOrder) {
    const auto& viagemType = typeClass(".Embarcador.Carga", "Viagem");
    {
        // The inner block ends the object's life, so its destructor has run and filled gReleased
        // before the comparison below.
        soap::Remotable viagem(viagemType);
        gOwner = &viagem;
        viagem.setObject("TerminalAtracacao", make(viagemType, "TerminalAtracacao"));
        viagem.setObject("Navio", make(viagemType, "Navio"));
        viagem.setObject("PortoAtracacao", make(viagemType, "PortoAtracacao"));
        viagem.setItems("Schedules", items(viagemType, "Schedules", 2));
    }
    // An array is reported once per item, hence Schedules twice for two items. The objects were
    // set as TerminalAtracacao, Navio, PortoAtracacao but are freed as Navio, PortoAtracacao,
    // TerminalAtracacao, so the order does not come from the calls above.
    EXPECT_EQ(gReleased, (std::vector<std::string>{"Schedules", "Schedules", "Navio",
                                                   "PortoAtracacao", "TerminalAtracacao"}));
}

TEST_F(ContractObjects, SoapCargaFreesArrayItemsBeforeObjectMembers) {
    const auto& cargaType = typeClass(".WebService.Carga", "Carga");
    {
        soap::Remotable carga(cargaType);
        gOwner = &carga;
        carga.setObject("Veiculo", make(cargaType, "Veiculo"));
        carga.setObject("Transportador", make(cargaType, "Transportador"));
        carga.setObject("TipoCarga", make(cargaType, "TipoCarga"));
        carga.setItems("Pedidos", items(cargaType, "Pedidos", 1));
        carga.setItems("Motoristas", items(cargaType, "Motoristas", 1));
    }
    // This happens to be the exact reverse of the calls above, but the Viagem test shows that
    // assignment order is not the rule. What both share is that array items go before single
    // objects.
    EXPECT_EQ(gReleased, (std::vector<std::string>{"Motoristas", "Pedidos", "TipoCarga",
                                                   "Transportador", "Veiculo"}));
    gReleased.clear();
    { soap::Remotable nothingOwned(typeClass("/SGT.WebService", "RetornoOfint")); }
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(ContractObjects, SoapOptionalMembersAreWrittenOnlyOnceSet) {
    soap::Remotable retorno(typeClass("/SGT.WebService", "RetornoOfint"));
    // A new object has no optional member set, so just the root element comes out. After setText
    // the Mensagem element appears although it has no content: being set decides, not the value.
    EXPECT_EQ(xml(retorno), "<RetornoOfint></RetornoOfint>");
    retorno.setText("Mensagem", "");
    EXPECT_EQ(xml(retorno), "<RetornoOfint><Mensagem></Mensagem></RetornoOfint>");

    soap::Remotable situacao(typeClass(".WebService.Carga", "CargaSituacao"));
    // The same rule for a number: 0 is also the value of an untouched number, yet it is written
    // here because it was set explicitly.
    situacao.setNumber("ProtocoloCarga", 0);
    EXPECT_NE(xml(situacao).find("<ProtocoloCarga>0</ProtocoloCarga>"), std::string::npos);
}

TEST_F(ContractObjects, SoapRequiredMembersAreAlwaysWritten) {
    const auto& freight = typeClass(".WebService.Carga", "BookingPortageFreight");
    // Pins the member count, so that a class description that lost members cannot pass the loop
    // below by checking fewer of them.
    ASSERT_EQ(freight.memberCount, 18);
    soap::Remotable o(freight);
    const std::string text = xml(o);
    for (std::uint16_t i = 0; i < freight.memberCount; ++i) {
        EXPECT_EQ(freight.members[i].flags & soap::Optional, 0) << freight.members[i].name;
        // The search text stops before the closing bracket, so an element written with attributes
        // or in the short empty form is found as well.
        EXPECT_NE(text.find(std::string("<") + freight.members[i].name), std::string::npos)
            << freight.members[i].name;
    }
}

TEST_F(ContractObjects, SoapPartnerTypesCarryTheirOwnFlags) {
    // The namespace is read from the registered interface, so the type lookups below follow the
    // catalogue and need no address of their own.
    const std::string ravex = intf("SiviraFullWebServiceSoap").ns;
    const auto& retorno = typeClass(ravex, "Retorno");
    EXPECT_EQ(member(retorno, "Id").flags, 0);
    EXPECT_EQ(member(retorno, "Mensagem").flags, soap::Optional);
    soap::Remotable r(retorno);
    // Id has no flags and is therefore written with its default 0, while the optional Mensagem
    // stays out until it is set.
    EXPECT_EQ(xml(r), "<Retorno><Id>0</Id></Retorno>");
    r.setText("Mensagem", "ok");
    EXPECT_TRUE(r.isSpecified("Mensagem"));
    EXPECT_EQ(xml(r), "<Retorno><Id>0</Id><Mensagem>ok</Mensagem></Retorno>");

    auto datasets = typeClasses(ravex, "ReturnDataset");
    // The XML name alone does not tell these two apart, so the registered names must differ. Index
    // 1 below means the second in registration order, because typeClasses keeps the order of the
    // registry.
    ASSERT_EQ(datasets.size(), 2u) << "two classes with one XML name";
    EXPECT_NE(datasets[0]->name, datasets[1]->name);
    EXPECT_EQ(member(*datasets[1]->type, "schema").flags, soap::Reference);
    EXPECT_EQ(member(typeClass(ravex, "programacao"), "vlPeso").flags, soap::Nillable);

    for (const char* name : {"CepStruct", "NFeStruct"}) {
        auto found = typeClasses("", name);
        ASSERT_EQ(found.size(), 1u) << name;
        for (std::uint16_t i = 0; i < found[0]->type->memberCount; ++i)
            EXPECT_EQ(found[0]->type->members[i].flags, 0) << name;
    }
    const auto& request = typeClass(intf("WSTransacional").ns, "requestTO");
    // An exact comparison: 15 is 8 + 4 + 2 + 1, so the four lowest flag bits must be set together
    // and no other.
    EXPECT_EQ(member(request, "fields").flags, 15);
}

TEST_F(ContractObjects, SoapPartnerObjectsFreeWhatTheyOwn) {
    const std::string ravex = intf("SiviraFullWebServiceSoap").ns;
    const auto& table1 = typeClass(ravex, "Table1");
    {
        soap::Remotable t(table1);
        gOwner = &t;
        // Set in an order different from the expected releases, so the result cannot simply mirror
        // the calls.
        for (const char* m : {"DTULTPOS", "DTINCL", "DTPREVCHEGADA", "DTPREVORIG"})
            t.setDateTime(m, "2024-01-01T00:00:00");
        // The text member is missing from the expected list below: the date-times are released as
        // owned objects, a string is not.
        t.setText("CDMONIT", "1");
    }
    EXPECT_EQ(gReleased,
              (std::vector<std::string>{"DTINCL", "DTPREVORIG", "DTPREVCHEGADA", "DTULTPOS"}));
    // SetUp empties the list once per test, so a second object within the same test needs its own
    // clear.
    gReleased.clear();
    {
        soap::Remotable pessoa(typeClass(ravex, "Pessoa"));
        gOwner = &pessoa;
        pessoa.setText("Nome", "x");
    }
    EXPECT_TRUE(gReleased.empty());
    const auto& requestTO = typeClass(intf("WSTransacional").ns, "requestTO");
    {
        soap::Remotable request(requestTO);
        gOwner = &request;
        request.setItems("fields", items(requestTO, "fields", 3));
        // The three items exist but none has its key set, so no item may start with a key element.
        // They are still owned, and the check after the block expects one release for each.
        EXPECT_EQ(xml(request).find("<fields><key>"), std::string::npos) << "items unset";
    }
    EXPECT_EQ(gReleased, (std::vector<std::string>{"fields", "fields", "fields"}));
}

TEST_F(ContractObjects, SoapArrayMembersCarryTheirItemNames) {
    const auto* types = soap::remTypeRegistry();
    const std::string ravex = intf("SiviraFullWebServiceSoap").ns;
    // The item name comes from the array's declaration: a complex type gives names such as
    // Motorista, while the array of plain integers further down gives int.
    EXPECT_EQ(types->memberAttributes(typeClass(ravex, "programacao"), "destinatarios"),
              "[ArrayItemName=\"DestinatarioProgramacao\"]");
    EXPECT_EQ(types->memberAttributes(typeClass(ravex, "Viagem"), "Entregas"), "");
    EXPECT_EQ(types->memberAttributes(typeClass(".WebService.Carga", "Carga"), "Motoristas"),
              "[ArrayItemName=\"Motorista\"]");
    EXPECT_EQ(types->memberAttributes(typeClass(".WebService.CTe", "CTe"), "ProtocolosDePedidos"),
              "[ArrayItemName=\"int\"]");
}
