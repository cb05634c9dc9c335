/*
 * Builds the data that the freight tests query: the shared SQL fixture first, then edge cases
 * layered on top of it. The cases centre on March 2025, with orders on the last day of the month
 * and the day after it. Receivings start from one complete set of default columns and override
 * only what their case needs, so a missing link stands out as the single difference. marchParams
 * supplies the matching report parameters, and a change to the rows here shifts the results
 * expected by tests built on this fixture.
 */
#include "freight_fixture.h"

#include <QFile>

#include "db/statement_splitter.h"

namespace servertest {

void FreightDataTest::SetUp() {
    ServerTest::SetUp();
    // A fatal failure in the base SetUp does not leave this function, so it is checked before
    // anything is sent to the server.
    if (HasFatalFailure()) return;

    // Loaded first because the rows below refer to ids that this function does not insert, such as
    // properties 701 and 702 or fleet types 1 and 2.
    loadSharedFixture();

    // The edge cases' own master data: a second city, a postal code of a missing city, a carrier
    // with an apostrophe and an accent and no trips, the first carrier also a farmer, properties
    // lacking a link, company 2's distances, fleet types without March trips, a third kind.
    insert("VORKA_FIN.CIDADE", {{"ID_CIDADE", 20}, {"DESCRICAO", "Campo Grande"}, {"UF", "MS"}});
    insert("VORKA_FIN.CEP", {{"CEP", "79002010"}, {"CODIGO_CIDADE", 20}});
    insert("VORKA_FIN.CEP", {{"CEP", "99999999"}, {"CODIGO_CIDADE", 999}});  // city missing
    insert("VORKA_VEN.ENTIDADE", {{"ID_ENTIDADE", kCarrierDAvila},
                                  {"CODIGO_ENTIDADE", 74},
                                  {"NOME", "Transportes D'Ávila"}});
    // Rota gets type 3 besides being a carrier, so a join on relationships that leaves out the
    // type could list its trips twice.
    const int relationships[][2] = {
        {kCarrierRota, 3}, {kCarrierDAvila, 7}, {kFarmerJoao, 3}, {kFarmerMaria, 3}};
    for (const auto& r : relationships)
        insert("VORKA_VEN.RELACIONAMENTO_ENTIDADE",
               {{"ID_ENTIDADE", r[0]}, {"ID_TIPO_ENTIDADE", r[1]}});
    // Properties 703 to 705 break the path from property to postal code to city at different
    // points: 703 has no postal code, 704 has one whose city is missing, and 705 has one that is
    // not in the table.
    insert("VORKA_PEC.PROPRIEDADE_RURAL",
           {{"ID_PROPRIEDADE_RURAL", 703}, {"DESCRICAO", "Fazenda sem CEP"}});
    insert("VORKA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 704},
                                           {"DESCRICAO", "Fazenda cidade inexistente"},
                                           {"CEP", "99999999"}});
    insert("VORKA_PEC.PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 705},
                                           {"DESCRICAO", "Fazenda CEP não cadastrado"},
                                           {"CEP", "11111111"}});
    // No receiving below combines property 701 with company 2. If 400 or 5 shows up as a distance,
    // the query has ignored the company.
    const QVariant distances[][4] = {{701, 2, "A", 400}, {701, 2, "T", 5}};
    for (const auto& d : distances)
        insert("VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA", {{"ID_PROPRIEDADE_RURAL", d[0]},
                                                         {"CODIGO_EMPRESA", d[1]},
                                                         {"TIPO_DISTANCIA", d[2]},
                                                         {"KM", d[3]}});
    // Type 5 is used only by the April receiving and type 6 only by 1006, whose property has no
    // postal code, so neither belongs in the March results.
    const QVariant fleets[][4] = {{5, "Toco", 12, 15}, {6, "Julieta", 40, 48}};
    for (const auto& f : fleets)
        insert("VORKA_FRO.TIPO_FROTA", {{"CODIGO_TIPO", f[0]},
                                        {"DESCRICAO", f[1]},
                                        {"QUANTIDADE_MACHO", f[2]},
                                        {"QUANTIDADE_FEMEA", f[3]}});
    insert("VORKA_PEC.ESPECIE_GADO",
           {{"ID_ESPECIE_GADO", 3}, {"DESCRICAO", "Novilha"}, {"SEXO", "F"}});

    insert("VORKA_PEC.ORDEM_COMPRA_GADO",
           {{"ID_ORDEM_COMPRA_GADO", 901}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", march(10)}});
    // Slaughtered on the last day of the period, so it is lost if the end date is treated as
    // exclusive. Order 903, one day later, must stay out.
    insert("VORKA_PEC.ORDEM_COMPRA_GADO",
           {{"ID_ORDEM_COMPRA_GADO", 902}, {"CODIGO_EMPRESA", 2}, {"DATA_ABATE", march(31)}});
    insert(
        "VORKA_PEC.ORDEM_COMPRA_GADO",
        {{"ID_ORDEM_COMPRA_GADO", 903}, {"CODIGO_EMPRESA", 1}, {"DATA_ABATE", QDate(2025, 4, 1)}});

    // Order 901: two valid incoming invoices (one listed twice), a cancelled and an outgoing one.
    const QVariant invoices[][4] = {{1, 1235, "E", "N"},
                                    {2, 1234, "E", "N"},
                                    {3, 1234, "E", "N"},
                                    {4, 1236, "E", "C"},
                                    {5, 5000, "S", "N"}};
    // Filtering by "E" and "N" and dropping the repeat leaves 1234 and 1235 out of five rows. 1235
    // has the lower id, so ordering by id and by number give different lists.
    for (const auto& n : invoices)
        insert("VORKA_FIS.NOTA_FISCAL", {{"ID_NOTA_FISCAL", n[0]},
                                         {"NUMERO_NOTA", n[1]},
                                         {"TIPO_NOTA", n[2]},
                                         {"SITUACAO", n[3]},
                                         {"ID_ORDEM_COMPRA_GADO", 901}});

    // 1001: complete; 1002: attached to 1001, no km, no heads, no freight.
    insertReceiving(1001, {{"PLACA_CAMINHAO", "ABC1D23"},
                           {"KM_NEGOCIADO", 120},
                           {"KM_NEGOCIADO_TERRA", 15},
                           {"VALOR_FRETE", 1350.0},
                           {"CABECAS_NEGOCIADA", 21}});
    // The zeros test divisions by kilometres and by heads. The empty QVariant replaces the default
    // freight of 1000 with NULL, which is not the same as leaving the override out. Order,
    // property and carrier stay at the defaults and so match those of 1001.
    insertReceiving(1002, {{"PLACA_CAMINHAO", "XYZ9A88"},
                           {"KM_NEGOCIADO", 0},
                           {"KM_NEGOCIADO_TERRA", 0},
                           {"VALOR_FRETE", QVariant()},
                           {"CABECAS_NEGOCIADA", 0},
                           {"ID_RECEBIMENTO_GADO_PRINCIPAL", 1001}});
    // 1003: company 2, the other carrier and farmer; no distance recorded for company 2.
    insertReceiving(1003, {{"ID_ORDEM_COMPRA_GADO", 902},
                           {"ID_PROPRIEDADE_RURAL", 702},
                           {"ID_ENTIDADE_PROPRIETARIO", kFarmerMaria},
                           {"SEQUENCIAL_TRANSPORTADORA", kCarrierPantaneiro},
                           {"CODIGO_TIPO_FROTA", 2},
                           {"PLACA_CAMINHAO", "MNO2B34"},
                           {"KM_NEGOCIADO", 300},
                           {"VALOR_FRETE", 2450.0},
                           {"CABECAS_NEGOCIADA", 32}});
    // Each of these lacks one link and is reported nowhere.
    insertReceiving(1004, {{"CODIGO_TIPO_FROTA", QVariant()}});
    insertReceiving(1005, {{"SEQUENCIAL_TRANSPORTADORA", QVariant()}});
    insertReceiving(1006, {{"ID_PROPRIEDADE_RURAL", 703}, {"CODIGO_TIPO_FROTA", 6}});
    insertReceiving(1007, {{"ID_PROPRIEDADE_RURAL", 704}});
    insertReceiving(1008, {{"ID_PROPRIEDADE_RURAL", 705}});
    insertReceiving(1009, {{"ID_PROPRIEDADE_RURAL", QVariant()}});
    // The owner is a number without an entity here, not a NULL as in 1009, so the join has to fail
    // on the lookup.
    insertReceiving(1011, {{"ID_ENTIDADE_PROPRIETARIO", 999}});
    // April: outside the March period.
    insertReceiving(1010, {{"ID_ORDEM_COMPRA_GADO", 903}, {"CODIGO_TIPO_FROTA", 5}});

    // Item quantities differ from the negotiated heads on purpose: 12 + 6 = 18 against 21 for
    // 1001, 3 + 2 = 5 against 0 for 1002, and 30 against 32 for 1003. A report that mixes the two
    // shows it. The 99 belongs to 1004, which is not reported, and would stand out in a total.
    const QVariant items[][4] = {{1, 1001, 1, 12}, {2, 1001, 2, 6},  {3, 1002, 1, 3},
                                 {4, 1002, 3, 2},  {5, 1003, 2, 30}, {6, 1004, 1, 99}};
    for (const auto& i : items)
        insert("VORKA_PEC.ITEM_RECEBIMENTO_GADO", {{"ID_ITEM_RECEBIMENTO_GADO", i[0]},
                                                   {"ID_RECEBIMENTO_GADO", i[1]},
                                                   {"ID_ESPECIE_GADO", i[2]},
                                                   {"QUANTIDADE", i[3]}});
}

void FreightDataTest::loadSharedFixture() {
    QFile file(QStringLiteral(FRETE_TEST_SOURCE_DIR "/tests/support/freight_fixture.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is split and its statements run one at a time in file order, so a row must come
    // after the rows it depends on.
    for (const auto& statement : db::splitStatements(QString::fromUtf8(file.readAll())))
        administratorExec(statement.text);
}

// The period includes both ends, from 1 to 31 March, which brings in order 902. The summary is
// switched on and the page break off.
Binds FreightDataTest::marchParams(double company, double carrier) {
    return {{"CODIGO_EMPRESA", company}, {"CODIGO_ENTIDADE", carrier}, {"DATA_INICIAL", march(1)},
            {"DATA_FINAL", march(31)},   {"IMPRIME_RESUMO", "S"},      {"QUEBRA_PAGINA", "N"}};
}

// Inserts one receiving that is complete by default: order 901, property 701, farmer João and
// carrier Rota. The plate is derived from the id, so 1004 gets ZZZ1004 and stays recognisable in a
// result.
void FreightDataTest::insertReceiving(int id, const Binds& overrides) {
    Binds columns = {{"ID_RECEBIMENTO_GADO", id},
                     {"ID_ORDEM_COMPRA_GADO", 901},
                     {"ID_PROPRIEDADE_RURAL", 701},
                     {"ID_ENTIDADE_PROPRIETARIO", kFarmerJoao},
                     {"SEQUENCIAL_TRANSPORTADORA", kCarrierRota},
                     {"CODIGO_TIPO_FROTA", 1},
                     {"PLACA_CAMINHAO", QStringLiteral("ZZZ%1").arg(id)},
                     {"KM_NEGOCIADO", 100},
                     {"KM_NEGOCIADO_TERRA", 0},
                     {"VALOR_FRETE", 1000.0},
                     {"CABECAS_NEGOCIADA", 20}};
    // A column that has a default is replaced in place, so it is not named twice in the INSERT.
    // Others are appended, as ID_RECEBIMENTO_GADO_PRINCIPAL is for 1002. Names must match exactly,
    // including case, or the default stays and a second column is added.
    for (const auto& [name, value] : overrides) {
        auto it = std::find_if(columns.begin(), columns.end(),
                               [&](const auto& c) { return c.first == name; });
        if (it != columns.end())
            it->second = value;
        else
            columns.emplace_back(name, value);
    }
    insert("VORKA_PEC.RECEBIMENTO_GADO", columns);
}

}  // namespace servertest
