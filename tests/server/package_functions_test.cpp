// The package functions as the statements call them, one table of cases run on both servers:
// the invoice list of an order and the distance of a property to a company's plant.
#include "server_fixture.h"

namespace servertest {
namespace {

class PackageFunctions : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (HasFatalFailure()) return;
        const QVariant invoices[][4] = {
            // order, number, kind, state; stored out of order, with a repeat
            {1, 1235, "E", "N"}, {1, 1234, "E", "N"}, {1, 1234, "E", "N"}, {1, 99, "S", "N"},
            {1, 77, "E", "C"},   {2, 5, "S", "N"},    {3, 1000, "E", "N"}, {3, 99, "E", "N"},
            {4, 500, "E", "C"},  {4, 500, "E", "N"},
        };
        for (const auto& invoice : invoices)
            insert("VORKA_FIS.NOTA_FISCAL", {{"ID_ORDEM_COMPRA_GADO", invoice[0]},
                                             {"NUMERO_NOTA", invoice[1]},
                                             {"TIPO_NOTA", invoice[2]},
                                             {"SITUACAO", invoice[3]}});
        const QVariant distances[][4] = {{10, 1, "A", 120}, {10, 1, "T", 35.5}, {10, 2, "T", 0}};
        for (const auto& distance : distances)
            insert("VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA", {{"ID_PROPRIEDADE_RURAL", distance[0]},
                                                             {"CODIGO_EMPRESA", distance[1]},
                                                             {"TIPO_DISTANCIA", distance[2]},
                                                             {"KM", distance[3]}});
    }
};

class ServerPackageFunctions : public OnBothServers<PackageFunctions> {};

constexpr const char* kNull = "<null>";

struct Case {
    const char* call;
    const char* expected;  // kNull for NULL; for a failure, the start of its message
};

const Case kCases[] = {
    // incoming, not cancelled, ascending, each number once
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(1)", "1234, 1235"},
    // numbers in numeric order, not as text
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(3)", "99, 1000"},
    // a number cancelled once and issued again counts
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(4)", "500"},
    // only outgoing invoices, no invoice at all, no order
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(2)", kNull},
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(99)", kNull},
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(NULL)", kNull},
    // each kind of road, a fraction, a recorded zero
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'A')", "120"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'T')", "35.5"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 2, 'T')", "0"},
    // not recorded: a kind missing for the company, an unknown company or property, NULLs
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 2, 'A')", "0"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 9, 'A')", "0"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(11, 1, 'A')", "0"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(NULL, 1, 'A')", "0"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, NULL, 'T')", "0"},
    // any other kind is refused, whatever the other arguments
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'X')",
     "ORA-20001: Tipo de distância inválido: 'X' (use 'A' ou 'T')"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'a')",
     "ORA-20001: Tipo de distância inválido: 'a' (use 'A' ou 'T')"},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(NULL, NULL, NULL)",
     "ORA-20001: Tipo de distância inválido: '' (use 'A' ou 'T')"},
    // no current company before SET_EMPRESA
    {"VORKA.PKG_VORKA.GET_EMPRESA", kNull},
};

QString shown(const QVariant& value) {
    return value.isNull() ? QString::fromLatin1(kNull) : value.toString();
}

TEST_P(ServerPackageFunctions, CasesGiveTheSameResultOnBothServers) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        const QString sql = QStringLiteral("SELECT %1 R FROM DUAL").arg(QLatin1String(c.call));
        QString got;
        const QString error = errorMessageOf([&] { got = shown(scalar(sql)); });
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1String("ORA-")))
            EXPECT_TRUE(error.startsWith(expected)) << error.toStdString();
        else
            EXPECT_EQ(error.isEmpty() ? got : error, expected);
    }
}

// Called once per row with the row's values, as the trips statement does.
TEST_P(ServerPackageFunctions, PerRowCallsTakeTheRowsValues) {
    auto query = open({"SELECT N.ID_ORDEM_COMPRA_GADO ORDEM,",
                       "       VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(",
                       "           N.ID_ORDEM_COMPRA_GADO) NOTAS", "  FROM VORKA_FIS.NOTA_FISCAL N",
                       " GROUP BY N.ID_ORDEM_COMPRA_GADO", " ORDER BY N.ID_ORDEM_COMPRA_GADO"});
    QStringList got;
    for (const auto& row : rows(*query))
        got << row["ORDEM"].toString() + QLatin1Char('=') + shown(row["NOTAS"]);
    EXPECT_EQ(got, (QStringList{"1=1234, 1235", "2=<null>", "3=99, 1000", "4=500"}));
}

// A lookup read twice in one statement may be answered once, but a change made between two
// statements, by another connection or by the same one, is seen by the next statement.
TEST_P(ServerPackageFunctions, AChangeIsSeenByTheNextStatement) {
    const QString twice = QStringLiteral(
        "SELECT VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'A') + "
        "VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'A') || ' ' || "
        "VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(3) || ' ' || "
        "VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(3) R FROM DUAL");
    EXPECT_EQ(scalar(twice).toString().toStdString(), "240 99, 1000 99, 1000");
    EXPECT_EQ(administratorScalar(twice).toString().toStdString(), "240 99, 1000 99, 1000");

    administratorExec(
        QStringLiteral("UPDATE VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA SET KM = 130 "
                       "WHERE ID_PROPRIEDADE_RURAL = 10 AND TIPO_DISTANCIA = 'A'"));
    administratorExec(
        QStringLiteral("UPDATE VORKA_FIS.NOTA_FISCAL SET SITUACAO = 'C' "
                       "WHERE ID_ORDEM_COMPRA_GADO = 3 AND NUMERO_NOTA = 99"));
    EXPECT_EQ(administratorScalar(twice).toString().toStdString(), "260 1000 1000");
    EXPECT_EQ(scalar(twice).toString().toStdString(), "260 1000 1000");
}

// A column of a derived table that the query around it never reads is not computed, as in
// Oracle: its lookups cost nothing and its errors do not reach the rows.
TEST_P(ServerPackageFunctions, AColumnNothingReadsIsNotRun) {
    const QVariant count = scalar(QStringLiteral(
        "SELECT COUNT(*) N FROM (SELECT VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC."
        "DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'X') KM, (SELECT 1 FROM DUAL) UM FROM DUAL)"));
    EXPECT_EQ(count.toInt(), 1);
    const QString read = errorMessageOf([&] {
        scalar(QStringLiteral(
            "SELECT MAX(KM) M FROM (SELECT VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC."
            "DISTANCIA_PROPRIEDADE_RURAL(10, 1, 'X') KM, (SELECT 1 FROM DUAL) UM FROM DUAL)"));
    });
    EXPECT_TRUE(read.startsWith(QLatin1String("ORA-20001"))) << read.toStdString();
}

SERVERTEST_ON_BOTH_SERVERS(ServerPackageFunctions);

}  // namespace
}  // namespace servertest
