// The same demo data on both servers: the report's five statements return the same rows in the
// same order on the embedded server and on PostgreSQL, for a month and for the whole year, and
// two sessions on one PostgreSQL server keep their own current company and hand-over rows.
//
// Differences that are meant:
// - PostgreSQL computes NUMBER exactly where the embedded server uses binary floating point, so
//   sums and quotients may differ in the last bits of a double; they are compared to 1e-9 of
//   their size.
// - An expression's field kind: the embedded server has no type for it and reads a number as
//   Float; PostgreSQL types it (COUNT is an integer). Both are numbers of the same value.
// - q_descontos has no ORDER BY, so no server promises an order; the demo stores the entries in
//   the order of the index that reads them, and the rows are compared in that order.
#include <QDate>
#include <QTemporaryDir>
#include <cmath>

#include "demo_generator.h"
#include "pg_cluster.h"
#include "postgres_copy.h"
#include "server/admin.h"
#include "server/postgres_admin.h"
#include "server/server_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

constexpr const char* kEmbedded = "Embedded_Base";
constexpr const char* kPostgres = "Postgres_Base";
// A year of orders; small enough for a sanitizer build.
constexpr int kReceivings = 2500;

class TwoServers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        const server::Credentials credentials{kUser, kPassword, kRolePassword};
        server::provisionServer(dir_->path(), credentials, server::HashCost::lowest());
        {
            server::ServerFiles files(dir_->path());
            demo::DemoOptions options;
            options.receivings = kReceivings;
            options.seed = 11;
            options.accountingUser = kUser;
            sqlite3_exec(files.handle(), "BEGIN", nullptr, nullptr, nullptr);
            demo::generateDemoData(files.handle(), options);
            sqlite3_exec(files.handle(), "COMMIT", nullptr, nullptr, nullptr);
        }
        auto& cluster = testsupport::PgCluster::shared();
        const QString database = cluster.createDatabase(QStringLiteral("two"));
        server::postgres::Connection admin(cluster.uri(database));
        admin.exec("BEGIN");
        server::postgres::prepareDatabase(admin, credentials);
        demo::copyToPostgres(dir_->path(), admin);
        admin.exec("COMMIT");
        admin.exec("ANALYZE");
        *postgresUri_ =
            QStringLiteral("postgresql:///%1?host=%2").arg(database, cluster.socketDir());
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        embedded_ = connect(kEmbedded, dir_->path());
        postgres_ = connect(kPostgres, *postgresUri_);
    }
    void TearDown() override {
        for (auto* database : {&embedded_, &postgres_})
            if (*database) (*database)->close();
    }

    static std::unique_ptr<db::Database> connect(const char* alias, const QString& server) {
        auto database = std::make_unique<db::Database>(QString::fromLatin1(alias));
        database->setParams(db::ParamList({QStringLiteral("SERVER NAME=") + server,
                                           QStringLiteral("USER NAME=") + kUser,
                                           QStringLiteral("PASSWORD=") + kPassword}));
        database->open();
        enableRole(database->alias());
        return database;
    }

    static std::unique_ptr<db::Query> open(const char* alias, const QStringList& sql,
                                           const Binds& binds) {
        auto query = std::make_unique<db::Query>();
        query->setDatabaseName(QString::fromLatin1(alias));
        query->setSql(sql);
        bind(*query, binds);
        query->open();
        return query;
    }

    static int kindFamily(db::FieldKind kind) {
        return kind == db::FieldKind::Integer ? int(db::FieldKind::Float) : int(kind);
    }

    static bool same(const QVariant& a, const QVariant& b) {
        if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
            const double x = a.toDouble(), y = b.toDouble();
            return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
        }
        return a == b;
    }

    // Runs `sql` on both servers and compares the results row by row; returns the row count.
    static std::size_t compare(const QStringList& sql, const Binds& binds) {
        auto left = open(kEmbedded, sql, binds);
        auto right = open(kPostgres, sql, binds);
        EXPECT_EQ(left->fieldCount(), right->fieldCount());
        for (int i = 0; i < std::min(left->fieldCount(), right->fieldCount()); ++i) {
            EXPECT_EQ(left->field(i).name().toUpper(), right->field(i).name().toUpper());
            EXPECT_EQ(kindFamily(left->field(i).kind()), kindFamily(right->field(i).kind()))
                << left->field(i).name().toStdString();
        }
        std::size_t row = 0;
        int mismatches = 0;
        for (; !left->eof() && !right->eof() && mismatches < 10; left->next(), right->next(), ++row)
            for (int i = 0; i < std::min(left->fieldCount(), right->fieldCount()); ++i) {
                const QVariant a = left->field(i).value(), b = right->field(i).value();
                if (same(a, b)) continue;
                ++mismatches;
                ADD_FAILURE() << "row " << row << ", " << left->field(i).name().toStdString()
                              << ": " << a.toString().toStdString() << " vs "
                              << b.toString().toStdString();
            }
        EXPECT_EQ(left->eof(), right->eof()) << "after row " << row;
        return row;
    }

    static QTemporaryDir* dir_;
    static QString* postgresUri_;
    std::unique_ptr<db::Database> embedded_, postgres_;
};

QTemporaryDir* TwoServers::dir_ = nullptr;
QString* TwoServers::postgresUri_ = new QString;

const QStringList kOrderByDateAndPlate = {"ORDER BY  NOME_TRANSPORTADORA,",
                                          "          DATA_ABATE,         ",
                                          "          PLACA_CAMINHAO      "};
const QStringList kOrderByFarmer = {
    "ORDER BY  NOME_TRANSPORTADORA,", "          NOME_PECUARISTA,    ",
    "          DATA_ABATE,         ", "          PLACA_CAMINHAO      "};

struct Period {
    const char* name;
    QDate from, to;
};
const Period kPeriods[] = {{"March", QDate(2025, 3, 1), QDate(2025, 3, 31)},
                           {"year", QDate(2025, 1, 1), QDate(2025, 12, 31)}};

TEST_F(TwoServers, ReportStatementsGiveTheSameRowsInTheSameOrder) {
    EXPECT_EQ(compare(statement("q_empresa.sql"), {}), 5u);
    EXPECT_GT(compare(statement("q_metas.sql"), {}), 0u);
    for (const Period& period : kPeriods)
        for (const auto& [company, carrier] :
             std::vector<std::pair<double, double>>{{0, 0}, {2, 0}, {0, 3}}) {
            SCOPED_TRACE(QStringLiteral("%1, company %2, carrier %3")
                             .arg(QLatin1String(period.name))
                             .arg(company)
                             .arg(carrier)
                             .toStdString());
            const Binds params = {{"CODIGO_EMPRESA", company},   {"CODIGO_ENTIDADE", carrier},
                                  {"DATA_INICIAL", period.from}, {"DATA_FINAL", period.to},
                                  {"IMPRIME_RESUMO", "S"},       {"QUEBRA_PAGINA", "N"}};
            const std::size_t trips =
                compare(statement("q_relatorio.sql") + kOrderByDateAndPlate, params);
            if (company == 0 && carrier == 0) {
                EXPECT_GT(trips, 100u);
            }
            EXPECT_EQ(compare(statement("q_relatorio.sql") + kOrderByFarmer, params), trips);
            compare(statement("q_resumo.sql"), {{"CODIGO_EMPRESA", company},
                                                {"CODIGO_ENTIDADE", carrier},
                                                {"DATA_INICIAL", period.from},
                                                {"DATA_FINAL", period.to}});
        }
    // Every carrier's manual entries over the year.
    auto carriers = open(kEmbedded,
                         {"SELECT ID_ENTIDADE FROM VORKA_VEN.RELACIONAMENTO_ENTIDADE "
                          "WHERE ID_TIPO_ENTIDADE = 7 ORDER BY ID_ENTIDADE"},
                         {});
    std::size_t entries = 0;
    for (; !carriers->eof(); carriers->next())
        entries += compare(statement("q_descontos.sql"),
                           {{"entidade_transportadora", carriers->field(0).asFloat()},
                            {"data_inicial", kPeriods[1].from},
                            {"data_final", kPeriods[1].to}});
    EXPECT_GT(entries, 0u);
}

// Two sessions on one server with different current companies, as two ERP hosts would have.
TEST_F(TwoServers, SessionsKeepTheirOwnCompanyAndHandOverRows) {
    auto other = connect("Postgres_Base_2", *postgresUri_);
    const auto setCompany = [](const char* alias, double company) {
        db::Query query;
        query.setDatabaseName(QString::fromLatin1(alias));
        query.setSql({"BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:E); END;"});
        query.paramByName(QStringLiteral("E")).setAsFloat(company);
        query.execSQL();
    };
    setCompany(kPostgres, 1);
    setCompany("Postgres_Base_2", 2);
    setCompany(kEmbedded, 1);
    {
        db::Query handOver;
        handOver.setDatabaseName(QString::fromLatin1(kPostgres));
        handOver.setSql({"insert into vorka.vorka_session (name, c_value) values (:n, :v)"});
        handOver.paramByName(QStringLiteral("n")).setAsString(QStringLiteral("PASSWORD"));
        handOver.paramByName(QStringLiteral("v")).setAsString(QStringLiteral("segredo"));
        handOver.execSQL();
    }
    const auto scalarOn = [](const char* alias, const QString& sql) {
        auto query = open(alias, {sql}, {});
        return query->field(0).value();
    };
    const QString current = QStringLiteral("SELECT VORKA.PKG_VORKA.GET_EMPRESA FROM DUAL");
    EXPECT_EQ(scalarOn(kPostgres, current).toLongLong(), 1);
    EXPECT_EQ(scalarOn("Postgres_Base_2", current).toLongLong(), 2);
    const QString handOverRows = QStringLiteral("SELECT COUNT(*) FROM VORKA.VORKA_SESSION");
    EXPECT_EQ(scalarOn(kPostgres, handOverRows).toLongLong(), 1);
    EXPECT_EQ(scalarOn("Postgres_Base_2", handOverRows).toLongLong(), 0);

    // Each session's report of its own company is the embedded server's report of that company.
    for (const auto& [alias, company] :
         std::vector<std::pair<const char*, double>>{{kPostgres, 1}, {"Postgres_Base_2", 2}}) {
        const QDate from(2025, 3, 1), to(2025, 3, 31);
        const Binds params = {{"CODIGO_EMPRESA", scalarOn(alias, current).toDouble()},
                              {"CODIGO_ENTIDADE", 0.0},
                              {"DATA_INICIAL", from},
                              {"DATA_FINAL", to},
                              {"IMPRIME_RESUMO", "S"},
                              {"QUEBRA_PAGINA", "N"}};
        auto mine = open(alias, statement("q_relatorio.sql") + kOrderByDateAndPlate, params);
        Binds reference = params;
        reference[0].second = company;
        auto expected =
            open(kEmbedded, statement("q_relatorio.sql") + kOrderByDateAndPlate, reference);
        const auto got = rows(*mine), want = rows(*expected);
        ASSERT_EQ(got.size(), want.size()) << alias;
        ASSERT_FALSE(got.empty());
        for (std::size_t i = 0; i < got.size(); ++i)
            for (const char* column : {"ID_ORDEM_COMPRA_GADO", "PLACA_CAMINHAO", "P_EMPRESA"})
                EXPECT_EQ(got[i][column], want[i][column]) << alias << " " << column;
    }
    other->close();
}

}  // namespace
}  // namespace servertest
