/*
 * Turns constant tables into five global lists that describe JSON fields. initialize() passes each
 * table to one of two builders, which allocate an entry per row and attach it to a key: the
 * data-set column for the first two lists, the JSON name for the other three. Readers may use the
 * lists only between initialize() and finalize(), since the pointers are null outside that span.
 * The lists don't own their entries, so finalize() frees these first, and a counter kept by the
 * entry's constructor and destructor shows whether any are left.
 */
#include "UDeDadosParaJSON.h"

namespace UDeDadosParaJSON {

TStringList* ListaCamposTitulo = nullptr;
TStringList* ListaCamposImpressao = nullptr;
TStringList* ListaCamposCedente = nullptr;
TStringList* ListaCamposConta = nullptr;
TStringList* ListaCamposConvenio = nullptr;

namespace {

// A plain counter without locking, so entries must not be created or destroyed on several threads
// at once.
std::size_t gLive = 0;

using enum TJSONTipoCampo;

// One row of a list keyed by column; both names are copied into the entry.
struct ColumnField {
    const char* column;  // data-set column, "" when none
    const char* api;     // JSON field name
    TJSONTipoCampo kind;
};

// One row of a list keyed by JSON name; there is no column to record.
struct NamedField {
    const char* api;
    TJSONTipoCampo kind;
};

// Row order becomes list order. Rows without a column share the key "", so a key search can't tell
// them apart: items 25 (TituloCodDesconto) and 28 (TituloCodDesconto2) differ only in their
// entries. Dates are tpString here, and VALOR is the one tpMoney row.
constexpr ColumnField kTitulo[] = {
    {"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "TituloCodDesconto2", tpString},
    {"", "TituloDataDesconto2", tpString},
    {"", "TituloValorDescontoTaxa2", tpString},
    {"", "TituloCodigoJuros", tpString},
    {"", "TituloDataJuros", tpString},
    {"", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "TituloCodBaixaDevolucao", tpString},
    {"", "TituloPrazoBaixa", tpString},
    {"", "TituloSacadorAvalista", tpString},
    {"", "TituloSacadorAvalistaEndereco", tpString},
    {"", "TituloSacadorAvalistaCidade", tpString},
    {"", "TituloSacadorAvalistaCEP", tpString},
    {"", "TituloSacadorAvalistaUF", tpString},
    {"", "TituloInscricaoSacadorAvalista", tpString},
    {"", "TituloEmissaoBoleto", tpString},
    {"", "TituloCategoria", tpString},
    {"", "TituloPostagemBoleto", tpString},
    {"", "TituloCodEmissaoBloqueto", tpString},
    {"", "TituloOutrosAcrescimos", tpString},
    {"", "TituloInformacoesAdicionais", tpString},
    {"", "TituloInstrucoes", tpString},
    {"", "TituloParcela", tpString},
    {"", "TituloVariacaoCarteira", tpString},
    {"", "TituloCodigoReferencia", tpString},
    {"", "TituloTipoCobranca", tpString},
};

constexpr ColumnField kImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
};

constexpr NamedField kCedente[] = {
    {"CedenteRazaoSocial", tpString},
    {"CedenteNomeFantasia", tpString},
    {"CedenteCPFCNPJ", tpString},
    {"CedenteEnderecoLogradouro", tpString},
    {"CedenteEnderecoNumero", tpString},
    {"CedenteEnderecoComplemento", tpString},
    {"CedenteEnderecoBairro", tpString},
    {"CedenteEnderecoCEP", tpString},
    {"CedenteEnderecoCidadeIBGE", tpString},
    {"CedenteTelefone", tpString},
    {"CedenteEmail", tpString},
};

// Reads left to right, then down: ContaAgencia is item 1 and ContaValidacaoAtiva item 8.
constexpr NamedField kConta[] = {
    {"ContaCodigoBanco", tpString},        {"ContaAgencia", tpString},
    {"ContaAgenciaDV", tpString},          {"ContaNumero", tpString},
    {"ContaNumeroDV", tpString},           {"ContaTipo", tpString},
    {"ContaCodigoBeneficiario", tpString}, {"ContaCodigoEmpresa", tpString},
    {"ContaValidacaoAtiva", tpBoolean},    {"ContaImpressaoAtualizada", tpBoolean},
};

// The kind is set row by row and can't be told from the name: ConvenioNumeroRemessa is tpString,
// ConvenioDensidaDeRemessa tpInteger.
constexpr NamedField kConvenio[] = {
    {"ConvenioNumero", tpString},
    {"ConvenioDescricao", tpString},
    {"ConvenioCarteira", tpString},
    {"ConvenioEspecie", tpString},
    {"ConvenioPadraoCNAB", tpString},
    {"ConvenioReiniciarDiariamente", tpBoolean},
    {"ConvenioNumeroRemessa", tpString},
    {"ConvenioUtilizaVan", tpBoolean},
    {"Conta", tpInteger},
    {"ConvenioDensidaDeRemessa", tpInteger},
    {"ConvenioApiId", tpString},
    {"ConvenioApiKey", tpString},
    {"ConvenioApiSecret", tpString},
    {"ConvenioEstacao", tpString},
    {"ConvenioNossoNumeroBanco", tpBoolean},
};

// N is deduced from the table, so a new row needs no count changed. The caller owns the list and
// its entries, and release() frees both.
template <std::size_t N>
TStringList* keyedByColumn(const ColumnField (&fields)[N]) {
    auto* list = new TStringList;
    for (const auto& f : fields)
        list->AddObject(f.column, new TDeDadosParaJSON(f.column, f.api, f.kind));
    return list;
}

// Both names in the entry stay empty, so the JSON name must be read from the key: item 0 of
// ListaCamposCedente has Strings(0) "CedenteRazaoSocial" but NomeColunaAPI() "".
template <std::size_t N>
TStringList* keyedByName(const NamedField (&fields)[N]) {
    auto* list = new TStringList;
    for (const auto& f : fields) list->AddObject(f.api, new TDeDadosParaJSON("", "", f.kind));
    return list;
}

// Takes the pointer by reference so that the global itself becomes null; a null list is skipped,
// which makes a repeated call harmless.
void release(TStringList*& list) {
    if (!list) return;
    // Entries go before the list, which holds the only pointers to them kept here.
    for (int i = 0; i < list->Count(); ++i) {
        try {
            delete list->Objects(i);
        } catch (...) {
            // An entry that cannot be reached or freed does not stop the others.
        }
    }
    // The global is cleared before the delete, so it never points to a freed list.
    TStringList* doomed = list;
    list = nullptr;
    delete doomed;
}

}  // namespace

TDeDadosParaJSON::TDeDadosParaJSON(std::string ANomeColunaDataSet, std::string ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
      FNomeColunaAPI(std::move(ANomeColunaAPI)),
      FTipoDoCampoJSON(ATipoDoCampoJSon) {
    // Copying is deleted, so this constructor is the only place that counts up.
    ++gLive;
}

TDeDadosParaJSON::~TDeDadosParaJSON() {
    --gLive;
}

// With no entries created elsewhere, gives 95 after initialize() (58 + 1 + 11 + 10 + 15 rows) and
// 0 after finalize().
std::size_t TDeDadosParaJSON::liveCount() {
    return gLive;
}

void initialize() {
    // The first list stands for all five; building again would overwrite the pointers and leak the
    // old lists.
    if (ListaCamposTitulo) return;
    ListaCamposTitulo = keyedByColumn(kTitulo);
    ListaCamposImpressao = keyedByColumn(kImpressao);
    ListaCamposCedente = keyedByName(kCedente);
    ListaCamposConta = keyedByName(kConta);
    ListaCamposConvenio = keyedByName(kConvenio);
}

// Entry pointers taken from the lists dangle after this. With the globals null again, initialize()
// can rebuild everything.
void finalize() {
    release(ListaCamposTitulo);
    release(ListaCamposImpressao);
    release(ListaCamposCedente);
    release(ListaCamposConta);
    release(ListaCamposConvenio);
}

}  // namespace UDeDadosParaJSON
