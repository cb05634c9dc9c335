// The carrier list of the report window and the word search that wraps it.
#include "freight_fixture.h"

namespace servertest {
namespace {

class ServerLookupStatements : public OnBothServers<FreightDataTest> {};

const QString kCarrierList = QStringLiteral(
    " SELECT 0 \"Código\",  '< Todas >' \"Descrição\"   FROM DUAL  UNION ALL  SELECT DISTINCT  "
    "E.CODIGO_ENTIDADE \"Código\",  E.NOME \"Descrição\"   FROM VORKA_VEN.ENTIDADE E, "
    "VORKA_VEN.RELACIONAMENTO_ENTIDADE R  WHERE E.ID_ENTIDADE = R.ID_ENTIDADE  AND "
    "R.ID_TIPO_ENTIDADE = 7  ORDER BY \"Código\" ");

// The dialog's statement: the caller's text wrapped, a search condition, and a sort.
QStringList wordSearch(const QString& condition, const QString& order = {}) {
    QStringList lines = {"SELECT * FROM (", kCarrierList, ")", "/* Clausula WHERE */"};
    if (!condition.isEmpty()) lines << condition;
    lines << "/* Clausula ORDER BY */";
    if (!order.isEmpty()) lines << order;
    return lines;
}

std::vector<int> codes(db::Query& query) {
    std::vector<int> result;
    for (const auto& row : rows(query)) result.push_back(row["CÓDIGO"].toInt());
    return result;
}

TEST_P(ServerLookupStatements, CarrierListHasAllCarriersOnce) {
    auto query = open({kCarrierList});
    ASSERT_EQ(query->fieldCount(), 2);
    EXPECT_EQ(query->field(1).name(), QStringLiteral("Descrição"));
    auto result = rows(*query);
    ASSERT_EQ(result.size(), 5u);  // Rota do Gado is also a farmer: listed once
    EXPECT_EQ(result[0]["DESCRIÇÃO"].toString(), QStringLiteral("< Todas >"));
    EXPECT_EQ(result[1]["CÓDIGO"].toInt(), 71);
    EXPECT_EQ(result[3]["DESCRIÇÃO"].toString(), QStringLiteral("Zebu Cargas"));
    EXPECT_EQ(result[4]["DESCRIÇÃO"].toString(), QStringLiteral("Transportes D'Ávila"));
}

TEST_P(ServerLookupStatements, WordSearchConditions) {
    struct Case {
        const char* where;
        std::vector<int> codes;
    } cases[] = {
        // "Iniciado", capitals: the report's default search
        {"WHERE Upper(\"Descrição\") LIKE 'EXPRESSO%' ", {72}},
        {"WHERE Upper(\"Descrição\") LIKE 'TRANSPORTES%' ", {71, 74}},
        // "Contendo" on accented capitals, and a quote doubled in the word
        {"WHERE Upper(\"Descrição\") LIKE '%D''ÁVILA%' ", {74}},
        // "Finalizado", small letters
        {"WHERE Lower(\"Descrição\") LIKE '%ltda' ", {71}},
        // "Idêntico" is case-sensitive
        {"WHERE \"Descrição\" LIKE 'expresso%' ", {}},
        {"WHERE \"Código\" >= '72' ", {72, 73, 74}},
        // an empty word under "Iniciado": every row whose column is not null
        {"WHERE Upper(\"Descrição\") LIKE '%' ", {0, 71, 72, 73, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto query = open(wordSearch(QString::fromUtf8(c.where)));
        EXPECT_EQ(codes(*query), c.codes);
    }
}

TEST_P(ServerLookupStatements, TitleClickSortKeepsTheCondition) {
    auto query = open(
        wordSearch("WHERE Upper(\"Descrição\") LIKE 'TRANSPORTES%' ", "ORDER BY \"Descrição\""));
    auto result = rows(*query);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]["DESCRIÇÃO"].toString(), QStringLiteral("Transportes D'Ávila"));
    EXPECT_EQ(result[1]["DESCRIÇÃO"].toString(), QStringLiteral("Transportes Rota do Gado Ltda"));
}

SERVERTEST_ON_BOTH_SERVERS(ServerLookupStatements);

}  // namespace
}  // namespace servertest
