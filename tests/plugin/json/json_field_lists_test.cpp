/*
 * Checks the five global lists that tie data set columns and API names to JSON field kinds.
 * `initialize()` builds the lists and their entries, and `finalize()` releases them and sets the
 * pointers back to null; the fixture puts that pair around each of its tests, because the lists
 * are shared by the whole process. A list row joins a string key to an entry object. The slip list
 * is keyed by column, while the assignor, account and agreement lists are keyed by a field name
 * and their entries hold just a kind. The live entry count reveals entries left over or created
 * twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UDeDadosParaJSON.h"

using namespace UDeDadosParaJSON;

namespace {

class JsonFieldLists : public ::testing::Test {
protected:
    void SetUp() override { initialize(); }
    void TearDown() override { finalize(); }
};

}  // namespace

TEST_F(JsonFieldLists, LoadBuildsTheFiveListsWithEveryEntry) {
    ASSERT_NE(ListaCamposTitulo, nullptr);
    EXPECT_EQ(ListaCamposTitulo->Count(), 58);
    EXPECT_EQ(ListaCamposImpressao->Count(), 1);
    EXPECT_EQ(ListaCamposCedente->Count(), 11);
    EXPECT_EQ(ListaCamposConta->Count(), 10);
    EXPECT_EQ(ListaCamposConvenio->Count(), 15);
    // 58 + 1 + 11 + 10 + 15 = 95, so the live entries are exactly those held by the lists.
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), 95u);
}

TEST_F(JsonFieldLists, SlipListKeysAreTheDataSetColumns) {
    std::vector<int> keyEqualsName;
    int emptyKeys = 0;
    for (int i = 0; i < ListaCamposTitulo->Count(); ++i) {
        const auto& key = ListaCamposTitulo->Strings(i);
        const TDeDadosParaJSON* e = ListaCamposTitulo->Objects(i);
        // Also holds for rows without a column, where both sides are empty.
        EXPECT_EQ(key, e->NomeColunaDataSet()) << "row " << i + 1;
        EXPECT_FALSE(e->NomeColunaAPI().empty()) << "row " << i + 1;
        if (key.empty()) ++emptyKeys;
        if (key == e->NomeColunaAPI()) keyEqualsName.push_back(i + 1);
    }
    // These 26 rows share the empty key, so the list must accept duplicates, and such a row can be
    // told apart only by its position or API name. The other 32 of the 58 have a column.
    EXPECT_EQ(emptyKeys, 26);
    // Row numbers counted from 1, where the column and the API name are the same text; a change to
    // either name in any row that alters this set is caught here.
    EXPECT_EQ(keyEqualsName, (std::vector<int>{14, 17, 18, 25, 35, 36, 38}));
}

TEST_F(JsonFieldLists, EntriesCarryTheirPositionNamesAndKinds) {
    struct Case {
        TStringList* list;
        int row;  // 1-based
        const char* key;
        const char* column;
        const char* api;
        TJSONTipoCampo kind;
    };
    // Copies the list pointers as they are now, so the table has to be built inside the test,
    // after `initialize()` has run; built earlier it would hold nulls.
    const Case cases[] = {
        {ListaCamposTitulo, 1, "LOCAL_PAGAMENTO", "LOCAL_PAGAMENTO", "TituloLocalPagamento",
         TJSONTipoCampo::tpString},
        {ListaCamposTitulo, 19, "DATA_EMISSAO", "DATA_EMISSAO", "TituloDataEmissao",
         TJSONTipoCampo::tpString},
        {ListaCamposTitulo, 23, "VALOR", "VALOR", "TituloValor", TJSONTipoCampo::tpMoney},
        {ListaCamposTitulo, 26, "", "", "TituloCodDesconto", TJSONTipoCampo::tpString},
        {ListaCamposTitulo, 37, "MULTA", "MULTA", "TituloValorMultaTaxa", TJSONTipoCampo::tpString},
        {ListaCamposTitulo, 58, "", "", "TituloTipoCobranca", TJSONTipoCampo::tpString},
        {ListaCamposImpressao, 1, "TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO",
         "TipoImpressao", TJSONTipoCampo::tpInteger},
        {ListaCamposCedente, 1, "CedenteRazaoSocial", "", "", TJSONTipoCampo::tpString},
        {ListaCamposCedente, 11, "CedenteEmail", "", "", TJSONTipoCampo::tpString},
        {ListaCamposConta, 8, "ContaCodigoEmpresa", "", "", TJSONTipoCampo::tpString},
        {ListaCamposConta, 9, "ContaValidacaoAtiva", "", "", TJSONTipoCampo::tpBoolean},
        {ListaCamposConta, 10, "ContaImpressaoAtualizada", "", "", TJSONTipoCampo::tpBoolean},
        {ListaCamposConvenio, 6, "ConvenioReiniciarDiariamente", "", "", TJSONTipoCampo::tpBoolean},
        {ListaCamposConvenio, 9, "Conta", "", "", TJSONTipoCampo::tpInteger},
        {ListaCamposConvenio, 10, "ConvenioDensidaDeRemessa", "", "", TJSONTipoCampo::tpInteger},
        {ListaCamposConvenio, 15, "ConvenioNossoNumeroBanco", "", "", TJSONTipoCampo::tpBoolean},
    };
    for (const auto& c : cases) {
        // The row number is needed in the trace because some of the keys are empty.
        SCOPED_TRACE(c.key + std::string(" row ") + std::to_string(c.row));
        // Rows count from 1 and the list from 0: row 19, DATA_EMISSAO, is read at index 18.
        EXPECT_EQ(c.list->Strings(c.row - 1), c.key);
        const TDeDadosParaJSON* e = c.list->Objects(c.row - 1);
        EXPECT_EQ(e->NomeColunaDataSet(), c.column);
        EXPECT_EQ(e->NomeColunaAPI(), c.api);
        EXPECT_EQ(e->TipoDoCampoJSON(), c.kind);
    }
}

TEST_F(JsonFieldLists, NameKeyedListsCarryOnlyTheKind) {
    for (TStringList* list : {ListaCamposCedente, ListaCamposConta, ListaCamposConvenio})
        for (int i = 0; i < list->Count(); ++i) {
            // In these lists the key is the only name a row has; code that asked the entry for its
            // column or API name would get an empty text.
            EXPECT_TRUE(list->Objects(i)->NomeColunaDataSet().empty());
            EXPECT_TRUE(list->Objects(i)->NomeColunaAPI().empty());
        }
}

TEST_F(JsonFieldLists, KindsKeepTheirEightBitOrder) {
    // Checked when compiling. The numbers below pin the order, so a kind inserted before `tpMoney`
    // would shift it away from 6 and fail.
    static_assert(sizeof(TJSONTipoCampo) == 1);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpString), 0);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpDate), 4);
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpMoney), 6);
}

// Uses no fixture, since the test makes its own calls to start and release the lists.
TEST(JsonFieldListsLifecycle, UnloadReleasesEveryEntryAndListRepeatedly) {
    for (int cycle = 0; cycle < 3; ++cycle) {
        initialize();
        // Without a guard in `initialize()` the count would be 190, or the first 95 entries would
        // be lost when the pointers are overwritten.
        initialize();  // a second start while loaded adds nothing
        EXPECT_EQ(TDeDadosParaJSON::liveCount(), 95u);
        finalize();
        EXPECT_EQ(TDeDadosParaJSON::liveCount(), 0u);
        // The pointers are read afresh after each release. They must be null and not dangling, as
        // the next cycle builds new lists through the same globals.
        for (TStringList* list : {ListaCamposTitulo, ListaCamposImpressao, ListaCamposCedente,
                                  ListaCamposConta, ListaCamposConvenio})
            EXPECT_EQ(list, nullptr);
    }
    finalize();  // nothing left to release
    EXPECT_EQ(TDeDadosParaJSON::liveCount(), 0u);
}

TEST(JsonFieldListsEntry, PropertiesStoreWhatIsWritten) {
    // A lone entry, made without the lists. The column is never written after construction, so
    // "COL" below shows that the two setters leave the other field alone.
    TDeDadosParaJSON entry("COL", "Api", TJSONTipoCampo::tpString);
    entry.setNomeColunaAPI("Other");
    entry.setTipoDoCampoJSON(TJSONTipoCampo::tpDateTime);
    EXPECT_EQ(entry.NomeColunaDataSet(), "COL");
    EXPECT_EQ(entry.NomeColunaAPI(), "Other");
    EXPECT_EQ(entry.TipoDoCampoJSON(), TJSONTipoCampo::tpDateTime);
}
