// Fixed reference data of the demo: real Brazilian cattle-region cities, names and fleet types.
#pragma once

namespace demo::catalog {

// A city is referred to by its position in kCities; the database id is that position plus one.
// Reordering the table therefore changes the ids, and the cities that a given random draw selects.
struct City {
    const char* name;
    const char* uf;
    // The generator appends three digits to form the full code, "78005" becoming "78005010" for
    // instance. Each prefix occurs once in the table; a shared one would give two cities the same
    // postal codes.
    const char* cepPrefix;  // first five digits of the city's postal codes
    const char* areaCode;   // telephone area code
};

// Grouped by region; plants sit in the first cities of their state.
inline constexpr City kCities[] = {
    {"Cuiabá", "MT", "78005", "65"},
    {"Rondonópolis", "MT", "78700", "66"},
    {"Barra do Garças", "MT", "78600", "66"},
    {"Cáceres", "MT", "78200", "65"},
    {"Juína", "MT", "78320", "66"},
    {"Sinop", "MT", "78550", "66"},
    {"Água Boa", "MT", "78635", "66"},
    {"Campo Grande", "MS", "79002", "67"},
    {"Dourados", "MS", "79800", "67"},
    {"Três Lagoas", "MS", "79600", "67"},
    {"Corumbá", "MS", "79300", "67"},
    {"Aquidauana", "MS", "79200", "67"},
    {"Naviraí", "MS", "79950", "67"},
    {"Goiânia", "GO", "74003", "62"},
    {"Rio Verde", "GO", "75900", "64"},
    {"Jataí", "GO", "75800", "64"},
    {"São Miguel do Araguaia", "GO", "76590", "62"},
    {"Porangatu", "GO", "76550", "62"},
    {"Araguaína", "TO", "77800", "63"},
    {"Gurupi", "TO", "77400", "63"},
    {"Paraíso do Tocantins", "TO", "77600", "63"},
    {"Marabá", "PA", "68500", "94"},
    {"Redenção", "PA", "68550", "94"},
    {"São Félix do Xingu", "PA", "68380", "94"},
    {"Paragominas", "PA", "68625", "91"},
    {"Ji-Paraná", "RO", "76900", "69"},
    {"Cacoal", "RO", "76960", "69"},
    {"Ariquemes", "RO", "76870", "69"},
    {"Uberaba", "MG", "38010", "34"},
    {"Montes Claros", "MG", "39400", "38"},
    {"Governador Valadares", "MG", "35010", "33"},
    {"Presidente Prudente", "SP", "19010", "18"},
    {"Araçatuba", "SP", "16010", "18"},
    {"Barretos", "SP", "14780", "17"},
    {"Vitória da Conquista", "BA", "45000", "77"},
    {"Itapetinga", "BA", "45700", "77"},
    {"Imperatriz", "MA", "65900", "99"},
    {"Rio Branco", "AC", "69900", "68"},
    {"Alegrete", "RS", "97541", "55"},
    {"Umuarama", "PR", "87500", "44"},
};

// `city` has to match a name in kCities exactly, accents included, since the generator looks it up
// as text and throws when it finds nothing. `code` minus one also selects the logo colours, so a
// new company with a logo needs a palette row as well.
struct Company {
    int code;
    const char* legalName;
    const char* tradeName;
    const char* city;
    bool hasLogo;
};

// The position in this table matters beyond the code: the generator keeps plants, distances, order
// weights and invoice counters in lists of the same order. A fifth company needs entries in the
// weights and counters too.
inline constexpr Company kCompanies[] = {
    {1, "Frigorífico Vale do Araguaia Ltda", "Vale do Araguaia", "Barra do Garças", true},
    {2, "Frigorífico Pantanal Carnes S.A.", "Pantanal Carnes", "Campo Grande", false},
    {3, "Frigorífico Boi Goiano Ltda", "Boi Goiano", "São Miguel do Araguaia", true},
    {4, "Frigorífico Bico do Papagaio Ltda", "Bico do Papagaio", "Araguaína", false},
};

// The targets are the usual number of heads per trip, with more females than males in each row. A
// mixed lot uses the mean of the two, 20 for the first type.
struct FleetType {
    int code;
    const char* description;
    int targetMales;
    int targetFemales;
    double weight;  // share of the trips
    // Multiplied by the paved kilometres plus 1.4 times the dirt ones, before a random factor and
    // a fixed amount are applied.
    double ratePerKm;
};

// The weights add up to 1.00. The type with weight 0.0 still gets its row in the database, which
// gives the data a fleet type without trips.
inline constexpr FleetType kFleetTypes[] = {
    {1, "Truck boiadeiro", 18, 22, 0.22, 5.10},          {2, "Carreta baixa", 28, 33, 0.30, 6.80},
    {3, "Carreta alta (2 andares)", 44, 52, 0.25, 8.40}, {4, "Romeu e Julieta", 40, 48, 0.12, 8.10},
    {5, "Bitrem boiadeiro", 56, 66, 0.08, 9.90},         {6, "Toco", 12, 15, 0.03, 4.20},
    {7, "Rodotrem (em teste)", 70, 82, 0.0, 11.5},  // no trips yet
};

// The generator names species by id when it splits a load: 1, 2 and 3 for males, 4 and 5 for
// females. Changing an id here without changing those lists would put animals under the wrong sex.
struct Species {
    int id;
    const char* description;
    const char* sex;
};

// Bezerro and Bezerra are registered but appear in no generated load.
inline constexpr Species kSpecies[] = {
    {1, "Boi", "M"},     {2, "Garrote", "M"}, {3, "Touro", "M"},   {4, "Vaca", "F"},
    {5, "Novilha", "F"}, {6, "Bezerro", "M"}, {7, "Bezerra", "F"},
};

// `operation` is "D" for the advance and the discounts and "C" for the other kinds.
struct EntryKind {
    int id;
    const char* name;
    const char* operation;
};

// Order matters: manual carrier entries draw from the first six rows, and the last one is kept for
// the farmers' purchase commissions, which refer to it by its id 7. Automatic settlements use id
// 1.
inline constexpr EntryKind kEntryKinds[] = {
    {1, "Adiantamento de frete", "D"},        {2, "Desconto por avaria", "D"},
    {3, "Desconto por morte de animal", "D"}, {4, "Bonificação por desempenho", "C"},
    {5, "Reembolso de pedágio", "C"},         {6, "Diária de espera", "C"},
    {7, "Comissão de compra", "C"},
};

// Notes are drawn independently of the entry's kind, so a note need not fit its entry. The last
// two literals join into one long note, so the table holds eight.
inline constexpr const char* kEntryNotes[] = {
    "Conforme acerto com o motorista",
    "Atraso na chegada ao frigorífico",
    "Animal caído no embarque; laudo anexo",
    "Pedágio da BR-163 pago pelo transportador",
    "Espera de 6 horas na balança",
    "Bônus trimestral de pontualidade",
    "Adiantamento para combustível",
    "Lançamento revisado pelo setor de compras; valor negociado por telefone e confirmado "
    "por escrito pelo gerente da unidade",
};

inline constexpr const char* kFirstNames[] = {
    "João",      "José",   "Antônio", "Francisco", "Luiz",    "Carlos",   "Paulo",     "Pedro",
    "Sebastião", "Valdir", "Márcio",  "Ana",       "Maria",   "Lúcia",    "Cláudia",   "Sérgio",
    "Ângelo",    "Otávio", "Joaquim", "Benedito",  "Geraldo", "Raimundo", "Conceição", "Aparecida",
    "Helena",    "Irene",  "Osvaldo", "Adão",      "Íris",    "Júlio",    "Rogério",   "Sônia",
};

inline constexpr const char* kSurnames[] = {
    "Silva",     "Souza",     "Oliveira",   "Pereira",  "Rodrigues", "Almeida", "Nascimento",
    "Lima",      "Araújo",    "Fernandes",  "Carvalho", "Gomes",     "Martins", "Rocha",
    "Ribeiro",   "Alves",     "Monteiro",   "Mendes",   "Barros",    "Freitas", "Barbosa",
    "Pinto",     "Moura",     "Cavalcanti", "Dias",     "Castro",    "Campos",  "Cardoso",
    "Teixeira",  "Vieira",    "Machado",    "Nogueira", "Brandão",   "Queiroz", "Magalhães",
    "Guimarães", "Conceição", "Assunção",
};

// With 24 names and four different suffixes, these six prefixes give 6 * 24 * 4 = 576 distinct
// company names. The generator insists on unique carrier names and asks for at most 400, so
// shortening the lists could leave its retry loop with little to choose from.
inline constexpr const char* kCarrierPrefixes[] = {
    "Transportadora", "Transportes", "Rodoviário", "Expresso", "Logística", "Transboi",
};

inline constexpr const char* kCarrierNames[] = {
    "Boi Gordo",    "Pantaneira",       "Rota do Gado",       "Nova Fronteira",   "Araguaia",
    "Santa Fé",     "São Cristóvão",    "Bom Pastor",         "Cerrado",          "Guaporé",
    "Xingu",        "Estrela do Norte", "Boiadeira Paulista", "Irmãos Rodrigues", "Silva & Filhos",
    "Três Marias",  "Serra Azul",       "Vale Verde",         "Campo Limpo",      "Tocantins",
    "Rio Vermelho", "Chapadão",         "Pioneira",           "Sertaneja",
};

// "Ltda" is listed twice to take a larger share of the picks; "Fazenda" does the same below.
inline constexpr const char* kCarrierSuffixes[] = {"Ltda", "ME", "EIRELI", "S.A.", "Ltda"};

inline constexpr const char* kPropertyKinds[] = {"Fazenda", "Fazenda",  "Fazenda",
                                                 "Sítio",   "Estância", "Chácara"};

// Names may repeat between properties, as nothing checks for duplicates; the property id tells
// them apart.
inline constexpr const char* kPropertyNames[] = {
    "Santa Rita",    "São José",
    "Boa Esperança", "Três Irmãos",
    "Água Limpa",    "Bela Vista",
    "Santo Antônio", "Rio Claro",
    "Primavera",     "Ouro Verde",
    "Campo Alegre",  "Sete Lagoas",
    "Recanto",       "Paraíso",
    "Barra Mansa",   "Capão Bonito",
    "Morro Alto",    "Vereda",
    "Lajeado",       "Córrego Fundo",
    "São Francisco", "Santa Luzia",
    "Bom Retiro",    "Pantanal",
    "Cachoeira",     "Nossa Senhora Aparecida",
    "Piracema",      "Buriti",
    "Jatobá",        "Aroeira",
};

}  // namespace demo::catalog
