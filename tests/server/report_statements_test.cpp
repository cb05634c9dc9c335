// The report's five statements, run with their text unchanged on the freight scenario.
#include <QDate>
#include <map>
#include <utility>

#include "freight_fixture.h"

namespace servertest {
namespace {

// Runs each SQL statement of the freight report against the fixture's March scenario and checks
// the rows, computed columns and field types that come back. A test loads a statement's text by
// file name, binds its parameters, opens it and reads the rows into maps keyed by column name; the
// trips statement goes through runTrips, which adds the sort clause. Tests that need an unusual
// case insert their own orders, receivings or entries first, then narrow the filters so that the
// result stays small. Expected figures are worked out from the fixture's data, so a change there
// shifts the numbers here.
class ServerReportStatements : public OnBothServers<FreightDataTest> {};

// The trips statement with the sort clause the report window appends for "Data e Placa".
std::vector<QVariantMap> runTrips(const Binds& params, std::unique_ptr<db::Query>* keep = nullptr) {
    // The query lives on the heap so that it can outlive this call. A caller that passes keep
    // receives it still open and can inspect its fields; otherwise it is destroyed on return.
    auto query = std::make_unique<db::Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    // The sort clause is appended as extra lines, so the text loaded from the file stays as it is.
    // Tests index trips by position and rely on this order: carrier name, then slaughter date,
    // then plate.
    query->setSql(statement(QStringLiteral("q_relatorio.sql")) +
                  QStringList{"ORDER BY  NOME_TRANSPORTADORA,", "          DATA_ABATE,         ",
                              "          PLACA_CAMINHAO      "});
    bind(*query, params);
    query->open();
    // The rows are read before the query is handed over, so a caller using keep gets a cursor that
    // has already been walked and should use it for field information only.
    auto result = rows(*query);
    if (keep) *keep = std::move(query);
    return result;
}

TEST_P(ServerReportStatements, CompanyListStartsWithAllCompanies) {
    auto query = open(statement("q_empresa.sql"));
    ASSERT_EQ(query->fieldCount(), 2);
    // Field names keep the mixed case of the statement, while the maps from rows() are keyed in
    // capitals, hence "CÓDIGO" below. QVariantMap lookups are case-sensitive, and a missed key
    // would read as 0 or an empty string.
    EXPECT_EQ(query->field(0).name(), QStringLiteral("Código"));
    EXPECT_EQ(query->field(1).name(), QStringLiteral("Descrição"));
    const auto result = rows(*query);
    ASSERT_EQ(result.size(), 3u);
    // Code 0 is the same value the other statements take as "no company filter", so this entry can
    // be passed on as it is.
    EXPECT_EQ(result[0]["CÓDIGO"].toInt(), 0);
    EXPECT_EQ(result[0]["DESCRIÇÃO"].toString(), QStringLiteral("< Todas >"));
    EXPECT_EQ(result[1]["CÓDIGO"].toInt(), 1);
    EXPECT_EQ(result[1]["DESCRIÇÃO"].toString(), QStringLiteral("1 - Frigorífico Alfa Ltda"));
    EXPECT_EQ(result[2]["DESCRIÇÃO"].toString(), QStringLiteral("2 - Frigorífico Beta S.A."));
}

TEST_P(ServerReportStatements, TripsOfAllCompaniesAndCarriers) {
    std::unique_ptr<db::Query> query;
    // The query is kept because the checks at the end of this test need field kinds, which the row
    // maps do not carry.
    const auto trips = runTrips(marchParams(), &query);
    // Only the three complete receivings of March; the incomplete ones and April's are missing.
    ASSERT_EQ(trips.size(), 3u);

    const QVariantMap& principal = trips[1];  // Rota do Gado, plate ABC1D23
    EXPECT_EQ(principal["NOME_TRANSPORTADORA"].toString(),
              QStringLiteral("Transportes Rota do Gado Ltda"));
    EXPECT_EQ(principal["CODIGO_TRANSPORTADORA"].toInt(), kCarrierRotaCode);
    EXPECT_EQ(principal["FONE"].toString(), QStringLiteral("(65) 3321-4567"));
    // This column has no alias, so its name is the expression itself, and both servers have to
    // report it in exactly this spelling.
    EXPECT_EQ(principal["TRIM(USER)"].toString(), QStringLiteral("TESTE"));
    EXPECT_EQ(principal["USUARIO"].toString(), QStringLiteral("TESTE"));
    EXPECT_EQ(principal["ID_ORDEM_COMPRA_GADO"].toInt(), 901);
    EXPECT_EQ(principal["DATA_ABATE"].toDateTime(), march(10).startOfDay());
    EXPECT_EQ(principal["TIPO_FROTA"].toString(), QStringLiteral("Truck"));
    EXPECT_EQ(principal["PLACA_CAMINHAO"].toString(), QStringLiteral("ABC1D23"));
    // All invoice numbers of the order are joined into one string, separated by a comma and a
    // space.
    EXPECT_EQ(principal["NF"].toString(), QStringLiteral("1234, 1235"));
    EXPECT_EQ(principal["CODIGO_PECUARISTA"].toInt(), 81);
    EXPECT_EQ(principal["NOME_PECUARISTA"].toString(), QStringLiteral("João da Silva"));
    EXPECT_EQ(principal["DESCRICAO_PROP_RURAL"].toString(), QStringLiteral("Fazenda Santa Rita"));
    EXPECT_EQ(principal["CIDADE"].toString(), QStringLiteral("Cuiabá"));
    EXPECT_EQ(principal["UF"].toString(), QStringLiteral("MT"));
    EXPECT_DOUBLE_EQ(principal["KM_PROPRIEDADE"].toDouble(), 135);
    EXPECT_DOUBLE_EQ(principal["KM_NEGOCIADO"].toDouble(), 135);
    EXPECT_DOUBLE_EQ(principal["VALOR_FRETE"].toDouble(), 1350);
    // Freight divided by the negotiated distance: 1350 / 135 = 10.
    EXPECT_DOUBLE_EQ(principal["FRETE_KM"].toDouble(), 10);
    // Its own heads plus those of the attached receiving 1002.
    EXPECT_DOUBLE_EQ(principal["QUANTIDADE_MACHOS"].toDouble(), 15);
    EXPECT_DOUBLE_EQ(principal["QUANTIDADE_FEMEAS"].toDouble(), 8);
    EXPECT_DOUBLE_EQ(principal["QUANTIDADE_TOTAL"].toDouble(), 23);
    // The divisor is the 21 negotiated heads, not the 23 in QUANTIDADE_TOTAL, which gives about
    // 64.2857. The analysis statement rounds the same ratio to 64.29.
    EXPECT_DOUBLE_EQ(principal["VALOR_CABECA"].toDouble(), 1350.0 / 21.0);  // not rounded
    EXPECT_EQ(principal["P_EMPRESA"].toString(), QStringLiteral("Todas"));
    EXPECT_EQ(principal["P_ENTIDADE"].toString(), QStringLiteral("Todas"));
    EXPECT_EQ(principal["P_DATA_INICIAL"].toDateTime(), march(1).startOfDay());
    EXPECT_EQ(principal["P_DATA_FINAL"].toDateTime(), march(31).startOfDay());
    EXPECT_EQ(principal["P_IMPRIME_RESUMO"].toString(), QStringLiteral("S"));
    EXPECT_EQ(principal["P_QUEBRA_PAGINA"].toString(), QStringLiteral("N"));
    // This is the internal id, unlike CODIGO_TRANSPORTADORA above. The discounts statement is
    // bound with this id, while the carrier filter of the trips statement expects the code.
    EXPECT_EQ(principal["ENTIDADE_TRANSPORTADORA"].toInt(), kCarrierRota);
    // The carrier's total over its rows: 1350 + 0 (null freight of 1002).
    EXPECT_DOUBLE_EQ(principal["FRETE_TRANSPORTADORA"].toDouble(), 1350);
    EXPECT_DOUBLE_EQ(principal["CABECAS_NEGOCIADA"].toDouble(), 21);

    // The date columns and the echoed date parameters are dates.
    EXPECT_EQ(query->fieldByName(QStringLiteral("DATA_ABATE")).kind(), db::FieldKind::DateTime);
    EXPECT_EQ(query->fieldByName(QStringLiteral("P_DATA_INICIAL")).kind(), db::FieldKind::DateTime);
}

TEST_P(ServerReportStatements, TripsEdgeValues) {
    const auto trips = runTrips(marchParams());
    ASSERT_EQ(trips.size(), 3u);

    const QVariantMap& other = trips[0];  // Expresso Pantaneiro sorts first
    EXPECT_EQ(other["NOME_TRANSPORTADORA"].toString(), QStringLiteral("Expresso Pantaneiro ME"));
    // Without invoices the joined list is null rather than an empty string.
    EXPECT_TRUE(other["NF"].isNull());                            // order without invoices
    EXPECT_DOUBLE_EQ(other["KM_PROPRIEDADE"].toDouble(), 0);      // no distance for company 2
    EXPECT_DOUBLE_EQ(other["FRETE_KM"].toDouble(), 8.17);         // 2450 / 300 rounded
    EXPECT_DOUBLE_EQ(other["VALOR_CABECA"].toDouble(), 76.5625);  // 2450 / 32
    EXPECT_DOUBLE_EQ(other["QUANTIDADE_MACHOS"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(other["QUANTIDADE_FEMEAS"].toDouble(), 30);
    // This carrier has a single trip in the period, so its total equals that trip's own freight.
    EXPECT_DOUBLE_EQ(other["FRETE_TRANSPORTADORA"].toDouble(), 2450);

    const QVariantMap& attached = trips[2];  // plate XYZ9A88
    EXPECT_EQ(attached["PLACA_CAMINHAO"].toString(), QStringLiteral("XYZ9A88"));
    EXPECT_DOUBLE_EQ(attached["VALOR_FRETE"].toDouble(), 0);  // null freight prints 0
    EXPECT_FALSE(attached["VALOR_FRETE"].isNull());
    EXPECT_DOUBLE_EQ(attached["FRETE_KM"].toDouble(), 0);      // 0 km
    EXPECT_DOUBLE_EQ(attached["VALOR_CABECA"].toDouble(), 0);  // 0 heads
    EXPECT_DOUBLE_EQ(attached["QUANTIDADE_MACHOS"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(attached["QUANTIDADE_FEMEAS"].toDouble(), 2);
    // The carrier total is repeated on each of its rows. This trip adds nothing to it but still
    // shows the 1350 of the other one.
    EXPECT_DOUBLE_EQ(attached["FRETE_TRANSPORTADORA"].toDouble(), 1350);
}

TEST_P(ServerReportStatements, TripsWithUnknownKmAndHeads) {
    insert("VORKA_PEC.ORDEM_COMPRA_GADO",
           {{"ID_ORDEM_COMPRA_GADO", 904}, {"CODIGO_EMPRESA", 2}, {"DATA_ABATE", march(5)}});
    // Only the KM_NEGOCIADO_TERRA part of the distance is set to null, and that is enough to make
    // the whole KM_NEGOCIADO null below.
    insertReceiving(1014, {{"ID_ORDEM_COMPRA_GADO", 904},
                           {"KM_NEGOCIADO_TERRA", QVariant()},
                           {"CABECAS_NEGOCIADA", QVariant()}});
    Binds params = marchParams(2);
    // Index 3 is the end of the period. Ending on the 5th drops company 2's regular trip of the
    // 31st and leaves the new one alone in the result.
    params[3].second = march(5);
    const auto trips = runTrips(params);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_TRUE(trips[0]["KM_NEGOCIADO"].isNull());
    EXPECT_DOUBLE_EQ(trips[0]["FRETE_KM"].toDouble(), 0);          // null distance
    // Null and zero heads differ: zero heads give a value per head of 0, as the attached trip
    // shows, but unknown heads leave it null. FRETE_KM gives 0 in both situations.
    EXPECT_TRUE(trips[0]["VALOR_CABECA"].isNull());                // null heads
    EXPECT_DOUBLE_EQ(trips[0]["KM_PROPRIEDADE"].toDouble(), 405);  // 400 paved + 5 dirt
}

TEST_P(ServerReportStatements, TripsFilteredByCompanyAndCarrier) {
    // A 0 in company or carrier means no filter. Plates are listed in report order because the
    // vectors are compared element by element.
    struct Case {
        double company, carrier;
        std::vector<QString> plates;
        QString companyHeader, carrierHeader;
    } cases[] = {
        {1, 0, {"ABC1D23", "XYZ9A88"}, "1 - Frigorífico Alfa Ltda", "Todas"},
        {2, 0, {"MNO2B34"}, "2 - Frigorífico Beta S.A.", "Todas"},
        {0, kCarrierPantaneiroCode, {"MNO2B34"}, "Todas", "Expresso Pantaneiro ME"},
        {1, kCarrierPantaneiroCode, {}, "", ""},
        {3, 0, {}, "", ""},             // no such company
        {0, kCarrierRota, {}, "", ""},  // an internal id is not a carrier code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "company " << c.company << " carrier " << c.carrier);
        const auto trips = runTrips(marchParams(c.company, c.carrier));
        std::vector<QString> plates;
        for (const auto& trip : trips) {
            plates.push_back(trip["PLACA_CAMINHAO"].toString());
            // The headers are echoed on the rows themselves, so they are compared once per trip.
            // Cases that expect no plates never get here, which is why their header texts are left
            // empty.
            EXPECT_EQ(trip["P_EMPRESA"].toString(), c.companyHeader);
            EXPECT_EQ(trip["P_ENTIDADE"].toString(), c.carrierHeader);
        }
        EXPECT_EQ(plates, c.plates);
    }
}

TEST_P(ServerReportStatements, TripsPeriodBoundsAreInclusive) {
    Binds params = marchParams();
    // Indexes 2 and 3 of the fixture's parameters are the start and end dates, so this test
    // depends on the order in which marchParams() lists them.
    params[2].second = march(10);
    params[3].second = march(10);
    EXPECT_EQ(runTrips(params).size(), 2u);  // both trips of the 10th
    params[2].second = march(11);
    params[3].second = march(31);
    EXPECT_EQ(runTrips(params).size(), 1u);  // the 31st
    params[2].second = march(31);
    params[3].second = march(1);
    EXPECT_TRUE(runTrips(params).empty());  // inverted period
}

TEST_P(ServerReportStatements, NullParametersGiveNoRows) {
    // Every parameter NULL; one never given a value is ORA-01008, as on Oracle.
    for (const char* name : {"q_relatorio.sql", "q_resumo.sql", "q_descontos.sql"}) {
        SCOPED_TRACE(name);
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(statement(QString::fromLatin1(name)));
        // This has to come before the loop below: the parameters exist but have no value yet, and
        // clear() would give them one, namely NULL.
        EXPECT_THROW(query.open(), db::Error);
        for (int i = 0; i < query.paramCount(); ++i) query.param(i).clear();
        query.open();
        EXPECT_TRUE(query.eof());
        // Even with no rows the result must still describe its columns.
        EXPECT_GT(query.fieldCount(), 0);
    }
}

TEST_P(ServerReportStatements, AnalysisPerFleetType) {
    auto query = open(statement("q_resumo.sql"), {{"CODIGO_EMPRESA", 0.0},
                                                  {"DATA_INICIAL", march(1)},
                                                  {"DATA_FINAL", march(31)},
                                                  {"CODIGO_ENTIDADE", 0.0}});
    const auto result = rows(*query);
    ASSERT_EQ(result.size(), 2u);

    const QVariantMap& carreta = result[0];  // ordered by description
    EXPECT_EQ(carreta["TIPO_FROTA"].toString(), QStringLiteral("Carreta"));
    EXPECT_DOUBLE_EQ(carreta["VIAGENS"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(carreta["VALOR_TOTAL"].toDouble(), 2450);
    EXPECT_DOUBLE_EQ(carreta["QUANTIDADE_TOTAL"].toDouble(), 30);
    // Negotiated heads per trip, 32 / 1. The weighted mean below is the fleet type's target
    // capacity weighted by the heads carried: (0 * 30 + 30 * 35) / 30 = 35.
    EXPECT_DOUBLE_EQ(carreta["MEDIA_REAL"].toDouble(), 32);
    EXPECT_DOUBLE_EQ(carreta["MEDIA_PONDERADA"].toDouble(), 35);
    EXPECT_DOUBLE_EQ(carreta["FRETE_CABECA"].toDouble(), 76.56);
    // 76.56 * (32 - 35) * 1 trip: the freight value of the heads by which the trip fell short of
    // its target.
    EXPECT_DOUBLE_EQ(carreta["RESULTADO"].toDouble(), -229.68);

    const QVariantMap& truck = result[1];
    EXPECT_EQ(truck["TIPO_FROTA"].toString(), QStringLiteral("Truck"));
    EXPECT_DOUBLE_EQ(truck["VIAGENS"].toDouble(), 2);
    // The null freight of the attached receiving is left out of the sum.
    EXPECT_DOUBLE_EQ(truck["VALOR_TOTAL"].toDouble(), 1350);
    // The 15 already contains the 3 males of the attached receiving 1002, and that receiving's own
    // row adds them again. The females are summed in the same way.
    EXPECT_DOUBLE_EQ(truck["QUANTIDADE_MACHOS"].toDouble(), 18);  // 15 + 3
    EXPECT_DOUBLE_EQ(truck["QUANTIDADE_FEMEAS"].toDouble(), 10);  // 8 + 2
    EXPECT_DOUBLE_EQ(truck["QUANTIDADE_TOTAL"].toDouble(), 28);
    // The attached trip has no negotiated heads but still counts as a trip in the divisor.
    EXPECT_DOUBLE_EQ(truck["MEDIA_REAL"].toDouble(), 10.5);        // (21 + 0) / 2
    EXPECT_DOUBLE_EQ(truck["MEDIA_PONDERADA"].toDouble(), 19.43);  // (18*18 + 10*22) / 28
    EXPECT_DOUBLE_EQ(truck["FRETE_CABECA"].toDouble(), 64.29);     // 1350 / 21
    // The factors are rounded to two decimals before they are multiplied. With unrounded values
    // the result would be about -1147.96, so moving the rounding to the end breaks this check.
    EXPECT_DOUBLE_EQ(truck["RESULTADO"].toDouble(), -1148.22);     // 64.29 * (10.5 - 19.43) * 2
    EXPECT_DOUBLE_EQ(truck["CABECAS_NEGOCIADA"].toDouble(), 21);
}

TEST_P(ServerReportStatements, AnalysisSplitsFleetTypesWithTheSameDescription) {
    // Type 4 shares its description with the existing truck type but has other capacities, so
    // grouping by description alone would merge the two and return one row.
    insert("VORKA_FRO.TIPO_FROTA", {{"CODIGO_TIPO", 4},
                                    {"DESCRICAO", "Truck"},
                                    {"QUANTIDADE_MACHO", 20},
                                    {"QUANTIDADE_FEMEA", 24}});
    insertReceiving(1012, {{"CODIGO_TIPO_FROTA", 4}, {"VALOR_FRETE", 900.0}});
    auto query = open(statement("q_resumo.sql"), {{"CODIGO_EMPRESA", 1.0},
                                                  {"DATA_INICIAL", march(1)},
                                                  {"DATA_FINAL", march(31)},
                                                  {"CODIGO_ENTIDADE", 0.0}});
    const auto result = rows(*query);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]["TIPO_FROTA"].toString(), QStringLiteral("Truck"));
    EXPECT_EQ(result[1]["TIPO_FROTA"].toString(), QStringLiteral("Truck"));
    // Both rows sort equal by description, so which comes first is left open and only the sum of
    // their trips is checked: two existing ones plus the new one.
    EXPECT_DOUBLE_EQ(result[0]["VIAGENS"].toDouble() + result[1]["VIAGENS"].toDouble(), 3);
}

TEST_P(ServerReportStatements, AnalysisWithoutHeadsOrNegotiatedHeadsGivesZero) {
    // A lone trip with 0 negotiated heads and no items: every ratio falls back to 0.
    insert("VORKA_PEC.ORDEM_COMPRA_GADO",
           {{"ID_ORDEM_COMPRA_GADO", 904}, {"CODIGO_EMPRESA", 2}, {"DATA_ABATE", march(5)}});
    // No items means 0 heads carried, the divisor of the weighted mean, and CABECAS_NEGOCIADA 0 is
    // the divisor of the freight per head. Both divisions would fail without a guard in the
    // statement.
    insertReceiving(
        1013, {{"ID_ORDEM_COMPRA_GADO", 904}, {"CODIGO_TIPO_FROTA", 3}, {"CABECAS_NEGOCIADA", 0}});
    auto query = open(statement("q_resumo.sql"), {{"CODIGO_EMPRESA", 2.0},
                                                  {"DATA_INICIAL", march(5)},
                                                  {"DATA_FINAL", march(5)},
                                                  {"CODIGO_ENTIDADE", 0.0}});
    const auto result = rows(*query);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0]["TIPO_FROTA"].toString(), QStringLiteral("Bitrem"));
    EXPECT_DOUBLE_EQ(result[0]["MEDIA_PONDERADA"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(result[0]["FRETE_CABECA"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(result[0]["RESULTADO"].toDouble(), 0);
}

TEST_P(ServerReportStatements, TargetsIgnorePeriodAndCompany) {
    // Opened without any parameters, so the period and company chosen for the report cannot affect
    // the targets.
    auto query = open(statement("q_metas.sql"));
    std::map<QString, std::pair<double, double>> targets;  // male and female heads per fleet type
    for (const auto& row : rows(*query))
        targets[row["DESCRICAO"].toString()] = {row["QUANTIDADE_MACHO"].toDouble(),
                                                row["QUANTIDADE_FEMEA"].toDouble()};
    // Truck has March trips of company 1, Carreta of company 2; Toco only an April one; Julieta
    // only an incomplete receiving. Bitrem has none.
    const std::map<QString, std::pair<double, double>> expected = {
        {"Carreta", {30, 35}}, {"Julieta", {40, 48}}, {"Toco", {12, 15}}, {"Truck", {18, 22}}};
    // Comparing whole maps ignores row order and also fails on an additional fleet type, such as
    // Bitrem.
    EXPECT_EQ(targets, expected);
}

TEST_P(ServerReportStatements, CarrierEntriesOfThePeriod) {
    // Columns are id, entity, date, type, origin, commission sequence and amount, in the order the
    // insert below reads them. Entries 4 to 7 each miss one condition of the filter, and entry 2
    // sits on the last day to show that the end date is included. The amounts all differ, so each
    // can identify its row.
    const QVariant entries[][7] = {
        {1, kCarrierRota, march(5), "FG", "M", 1, 200.0},
        {2, kCarrierRota, march(31), "FG", "M", 2, 150.5},
        {3, kCarrierRota, march(12), "FG", "M", 3, 40.0},   // other operation: negated
        {4, kCarrierRota, march(10), "FG", "A", 1, 999.0},  // automatic
        {5, kCarrierRota, march(10), "CM", "M", 2, 888.0},  // other type
        {6, kCarrierRota, QDate(2025, 4, 1), "FG", "M", 2, 777.0},
        {7, kCarrierPantaneiro, march(10), "FG", "M", 2, 666.0},
    };
    for (const auto& e : entries)
        insert("VORKA_VEN.CONTA_CORRENTE_ENTIDADE",
               {{"ID_CONTA_CORRENTE", e[0]},
                {"ID_ENTIDADE", e[1]},
                {"DATA", e[2]},
                {"TIPO", e[3]},
                {"ORIGEM", e[4]},
                {"SEQUENCIAL_ESPECIE_COMISSAO", e[5]},
                {"VALOR", e[6]},
                {"OBSERVACAO", e[0].toInt() == 1 ? QVariant("Combustível") : QVariant()}});

    // Bound as the discount handler does, with names in capitals.
    auto query =
        open(statement("q_descontos.sql"), {{"ENTIDADE_TRANSPORTADORA", double(kCarrierRota)},
                                            {"DATA_INICIAL", march(1)},
                                            {"DATA_FINAL", march(31)}});
    ASSERT_EQ(query->fieldCount(), 5);
    EXPECT_EQ(query->fieldByName(QStringLiteral("DATA")).kind(), db::FieldKind::DateTime);
    EXPECT_EQ(query->fieldByName(QStringLiteral("OBSERVACAO")).kind(), db::FieldKind::Memo);
    // Keyed by amount, so the test does not depend on row order. The keys used, -200, 150.5 and
    // -40, are exact in binary, which makes lookup by double reliable here.
    std::map<double, QVariantMap> byValue;
    for (const auto& row : rows(*query)) byValue[row["VALOR"].toDouble()] = row;
    ASSERT_EQ(byValue.size(), 3u);
    // The key is checked first because operator[] would insert an empty row for a missing amount,
    // and the checks after it would then fail for a misleading reason.
    ASSERT_TRUE(byValue.count(-200.0));
    EXPECT_EQ(byValue[-200.0]["NOME"].toString(), QStringLiteral("Adiantamento de frete"));
    EXPECT_EQ(byValue[-200.0]["OBSERVACAO"].toString(), QStringLiteral("Combustível"));
    // The amount is stored as 200.0 and comes back negative with operation "D", so the sign is
    // applied by the statement and not by the data.
    EXPECT_EQ(byValue[-200.0]["OPERACAO"].toString(), QStringLiteral("D"));
    EXPECT_EQ(byValue[-200.0]["DATA"].toDateTime(), march(5).startOfDay());
    ASSERT_TRUE(byValue.count(150.5));
    EXPECT_TRUE(byValue[150.5]["OBSERVACAO"].isNull());
    EXPECT_TRUE(byValue.count(-40.0));
}

// TEST_P cases only run once their suite is instantiated with parameters, so this line has to name
// the fixture class used above.
SERVERTEST_ON_BOTH_SERVERS(ServerReportStatements);

}  // namespace
}  // namespace servertest
