// The demo data generator: deterministic per seed, realistic enough for every report path.
#include <QCryptographicHash>
#include <QDate>

#include "demo_generator.h"
#include "server/admin.h"
#include "server/server_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

// Digest of every row of every demo table, in storage order (deterministic for one insert order).
QByteArray contentDigest(sqlite3* db) {
    // Tables are hashed by schema and then by sorted name, so the order in which they were created
    // does not affect the digest.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& schema : server::schemaNames()) {
        const QByteArray list =
            QStringLiteral(
                "SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE "
                "'sqlite%' ORDER BY name")
                .arg(schema)
                .toUtf8();
        db::sqlite::StatementPtr tables;
        db::sqlite::prepareStatement(db, list.constData(), -1, 0, tables);
        while (sqlite3_step(tables.get()) == SQLITE_ROW) {
            // The name is copied into a QByteArray because SQLite's pointer is valid only until
            // the next step of the tables statement.
            const QByteArray table =
                reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
            const QByteArray select = "SELECT * FROM " + schema.toUtf8() + "." + table;
            db::sqlite::StatementPtr rows;
            db::sqlite::prepareStatement(db, select.constData(), -1, 0, rows);
            hash.addData(table);
            while (sqlite3_step(rows.get()) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(rows.get()); ++i) {
                    // Fetched before sqlite3_column_bytes because reading a number as a blob
                    // converts it to text, and the length must be that of the converted value. A
                    // NULL gives a null pointer and zero bytes, so it adds only the separator.
                    const void* blob = sqlite3_column_blob(rows.get(), i);
                    hash.addData(QByteArrayView(static_cast<const char*>(blob),
                                                sqlite3_column_bytes(rows.get(), i)));
                    // The separator keeps field borders in the digest: without it the values 1 and
                    // 23 would hash like 12 and 3.
                    hash.addData("|");
                }
        }
    }
    return hash.result().toHex();
}

// Builds a new server in dir, fills it from the seed and returns the digest of its content.
// Callers pass a different directory for each run, so two digests depend only on what each run
// generated.
QByteArray generateInto(const QString& dir, std::uint64_t seed) {
    server::ServerFiles files(dir, true);
    server::createSchema(files.handle());
    demo::DemoOptions options;
    options.receivings = 1000;
    options.seed = seed;
    options.accountingUser = kUser;
    // One transaction around the whole load, since SQLite otherwise commits each statement by
    // itself, which is slow for thousands of rows.
    sqlite3_exec(files.handle(), "BEGIN", nullptr, nullptr, nullptr);
    const demo::DemoSummary summary = demo::generateDemoData(files.handle(), options);
    sqlite3_exec(files.handle(), "COMMIT", nullptr, nullptr, nullptr);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function returning QByteArray.
    EXPECT_EQ(summary.receivings, 1000);
    return contentDigest(files.handle());
}

TEST(ServerDemoData, SameSeedSameData) {
    QTemporaryDir dir;
    const QByteArray first = generateInto(dir.filePath("a"), 7);
    EXPECT_EQ(generateInto(dir.filePath("b"), 7), first);
    // A different seed must change the content. Without this check a generator that ignored its
    // seed would pass the comparison above.
    EXPECT_NE(generateInto(dir.filePath("c"), 8), first);
}

TEST(ServerDemoData, SizeIsChecked) {
    QTemporaryDir dir;
    server::ServerFiles files(dir.path(), /*create=*/true);
    // With the schema in place, the exception expected below cannot come from missing tables.
    server::createSchema(files.handle());
    demo::DemoOptions options;
    options.receivings = 0;
    EXPECT_THROW(demo::generateDemoData(files.handle(), options), std::runtime_error);
}

class ServerDemoDataContent : public ServerTest {
protected:
    // Fills the fixture's own server files with 2000 receivings before each test, leaving the seed
    // at its default.
    void SetUp() override {
        ServerTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the directory is used.
        if (HasFatalFailure()) return;
        server::ServerFiles files(directory());
        demo::DemoOptions options;
        options.receivings = 2000;
        options.accountingUser = kUser;
        sqlite3_exec(files.handle(), "BEGIN", nullptr, nullptr, nullptr);
        demo::generateDemoData(files.handle(), options);
        // Committed before the test body runs, because its queries go through other connections,
        // which see only committed rows.
        sqlite3_exec(files.handle(), "COMMIT", nullptr, nullptr, nullptr);
    }
};

TEST_F(ServerDemoDataContent, CoversTheReportsCases) {
    // Each query counts the rows that show one case, and a count of 0 means the generator no
    // longer produces it. The logo query has the company count inside its WHERE, so with fewer
    // than three companies it returns 0 even if a logo exists.
    struct Check {
        const char* what;
        const char* sql;
    } checks[] = {
        {"several companies, one with a logo",
         "SELECT COUNT(*) FROM VORKA_FIS.EMPRESA WHERE LOGOTIPO IS NOT NULL AND (SELECT COUNT(*) "
         "FROM "
         "VORKA_FIS.EMPRESA) >= 3"},
        {"carriers with phones",
         "SELECT COUNT(*) FROM VORKA_VEN.ENTIDADE E, VORKA_VEN.RELACIONAMENTO_ENTIDADE R WHERE "
         "E.ID_ENTIDADE = "
         "R.ID_ENTIDADE AND R.ID_TIPO_ENTIDADE = 7 AND E.FONE IS NOT NULL"},
        {"cities with state",
         "SELECT COUNT(*) FROM VORKA_FIN.CIDADE WHERE UF = 'MT' AND DESCRICAO = 'Cuiabá'"},
        {"attached receivings",
         "SELECT COUNT(*) FROM VORKA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO_PRINCIPAL IS "
         "NOT NULL"},
        {"null freights",
         "SELECT COUNT(*) FROM VORKA_PEC.RECEBIMENTO_GADO WHERE VALOR_FRETE IS NULL"},
        {"zero km",
         "SELECT COUNT(*) FROM VORKA_PEC.RECEBIMENTO_GADO WHERE KM_NEGOCIADO + KM_NEGOCIADO_TERRA "
         "= 0"},
        {"zero heads",
         "SELECT COUNT(*) FROM VORKA_PEC.RECEBIMENTO_GADO WHERE CABECAS_NEGOCIADA = 0"},
        {"male items",
         "SELECT COUNT(*) FROM VORKA_PEC.ITEM_RECEBIMENTO_GADO I, VORKA_PEC.ESPECIE_GADO E WHERE "
         "E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO AND E.SEXO = 'M'"},
        {"female items",
         "SELECT COUNT(*) FROM VORKA_PEC.ITEM_RECEBIMENTO_GADO I, VORKA_PEC.ESPECIE_GADO E WHERE "
         "E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO AND E.SEXO = 'F'"},
        {"manual credits",
         "SELECT COUNT(*) FROM VORKA_VEN.CONTA_CORRENTE_ENTIDADE C, VORKA_FIN.ESPECIE_COMISSAO E "
         "WHERE "
         "C.TIPO = 'FG' AND C.ORIGEM = 'M' AND E.SEQUENCIAL_ESPECIE_COMISSAO = "
         "C.SEQUENCIAL_ESPECIE_COMISSAO AND E.OPERACAO = 'C'"},
        {"manual debits",
         "SELECT COUNT(*) FROM VORKA_VEN.CONTA_CORRENTE_ENTIDADE C, VORKA_FIN.ESPECIE_COMISSAO E "
         "WHERE "
         "C.TIPO = 'FG' AND C.ORIGEM = 'M' AND E.SEQUENCIAL_ESPECIE_COMISSAO = "
         "C.SEQUENCIAL_ESPECIE_COMISSAO AND E.OPERACAO = 'D'"},
        {"slaughters in January",
         "SELECT COUNT(*) FROM VORKA_PEC.ORDEM_COMPRA_GADO WHERE DATA_ABATE < DATE '2025-02-01'"},
        {"slaughters in December",
         "SELECT COUNT(*) FROM VORKA_PEC.ORDEM_COMPRA_GADO WHERE DATA_ABATE >= DATE '2025-12-01'"},
        {"pending accounting failures",
         "SELECT COUNT(*) FROM VORKA_FIS.LOG_CONTABILIZACAO WHERE USUARIO = 'TESTE'"},
    };
    // A non-fatal check in a loop, so one run names all the missing cases. The SQL is decoded as
    // UTF-8 because of literals such as 'Cuiabá'.
    for (const Check& check : checks)
        // The administrator reads every table, the accounting log included.
        EXPECT_GT(administratorScalar(QString::fromUtf8(check.sql)).toInt(), 0) << check.what;
}

// Compares the carrier total that the report query returns with the sum of the trips it lists,
// over the whole of March.
TEST_F(ServerDemoDataContent, TripsOfAMonthAddUp) {
    auto query = open(statement("q_relatorio.sql"), {{"CODIGO_EMPRESA", 0.0},
                                                     {"CODIGO_ENTIDADE", 0.0},
                                                     {"DATA_INICIAL", QDate(2025, 3, 1)},
                                                     {"DATA_FINAL", QDate(2025, 3, 31)},
                                                     {"IMPRIME_RESUMO", "N"},
                                                     {"QUEBRA_PAGINA", "N"}});
    std::map<qint64, double> perCarrier, reported;
    int trips = 0;
    for (const auto& row : rows(*query)) {
        ++trips;
        perCarrier[row["ENTIDADE_TRANSPORTADORA"].toLongLong()] += row["VALOR_FRETE"].toDouble();
        reported[row["ENTIDADE_TRANSPORTADORA"].toLongLong()] =
            row["FRETE_TRANSPORTADORA"].toDouble();
        EXPECT_FALSE(row["CIDADE"].toString().isEmpty());
    }
    // An even spread would give 2000 / 12, about 167 trips, so 60 leaves room for uneven months.
    // The bound also keeps the loop below from passing on an empty result.
    EXPECT_GT(trips, 60);  // about a twelfth of 2000
    // Half a cent of tolerance absorbs the rounding of summed doubles but still shows a difference
    // of one cent.
    for (const auto& [carrier, total] : perCarrier)
        EXPECT_NEAR(reported[carrier], total, 0.005) << carrier;
}

}  // namespace
}  // namespace servertest
