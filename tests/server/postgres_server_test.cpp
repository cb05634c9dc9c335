// The server objects on a real PostgreSQL server, reached through libpq as the tools and the
// driver reach them: vorka-admin init's database, what a login may and may not do, the package
// procedures, the per-connection session state and the role check. The package functions'
// results are in package_functions_test.cpp, on both servers.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "db/db.h"
#include "pg_cluster.h"
#include "server/postgres_admin.h"

namespace {

using server::postgres::Connection;
using testsupport::PgCluster;

const QString kUser = QStringLiteral("TESTE");
const QString kPassword = QStringLiteral("senha de 'teste'; --");
const QString kRolePassword = QStringLiteral("PAPELDETESTE0123456789ABCDEFG");

class PostgresServer : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = PgCluster::shared().createDatabase(QStringLiteral("srv"));
        server::postgres::initDatabase(superuserUri(), {kUser, kPassword, kRolePassword});
    }

    QString superuserUri() const { return PgCluster::shared().uri(database_); }
    std::unique_ptr<Connection> login(const QString& user = kUser,
                                      const QString& password = kPassword) const {
        return std::make_unique<Connection>(superuserUri(), user, password);
    }
    // A login with the role enabled, as the plug-in connects: the role's grants hold.
    std::unique_ptr<Connection> loginWithRole(const QString& user = kUser) const {
        auto connection = login(user);
        connection->query("CALL vorka.set_role($1, $2)",
                          {QStringLiteral("VORKA_USER"), kRolePassword});
        return connection;
    }
    std::unique_ptr<Connection> superuser() const {
        return std::make_unique<Connection>(superuserUri());
    }
    static QString scalar(Connection& c, const QByteArray& sql, const QStringList& params = {}) {
        const auto rows = c.query(sql, params);
        return rows.empty() ? QStringLiteral("<no row>") : rows.front().front();
    }
    // The lines of a plan (EXPLAIN ...), one text.
    static QString planOf(Connection& c, const QByteArray& explain) {
        QString plan;
        for (const QStringList& row : c.query(explain)) plan += row.front() + QLatin1Char('\n');
        return plan;
    }
    // The server's message for a statement that must fail ("" when it succeeds).
    static QString failure(Connection& c, const QByteArray& sql, const QStringList& params = {}) {
        try {
            c.query(sql, params);
        } catch (const db::Error& error) {
            return error.message();
        }
        return {};
    }

    QString database_;
};

TEST_F(PostgresServer, InitStoresOnlyVerifiersAndHashesAndCanRunAgain) {
    auto admin = superuser();
    const QString verifier =
        scalar(*admin, "SELECT rolpassword FROM pg_authid WHERE rolname = $1", {kUser});
    EXPECT_TRUE(verifier.startsWith(QLatin1String("SCRAM-SHA-256$"))) << verifier.toStdString();
    EXPECT_EQ(scalar(*admin, "SELECT pg_has_role($1, 'vorka_login', 'MEMBER')::text", {kUser}),
              QStringLiteral("true"));
    const QString roleHash =
        scalar(*admin, "SELECT hash_senha FROM vorka.papel_banco WHERE papel = 'VORKA_USER'");
    EXPECT_TRUE(roleHash.startsWith(QLatin1String("$2a$10$"))) << roleHash.toStdString();
    EXPECT_FALSE(roleHash.contains(kRolePassword));

    const QString catalogue = scalar(*admin, "SELECT count(*) FROM vorka.mensagem_erro");
    // Again, with new passwords: nothing doubles, the new ones hold.
    server::postgres::initDatabase(superuserUri(),
                                   {kUser, QStringLiteral("outra"), QStringLiteral("outro papel")});
    EXPECT_EQ(scalar(*admin, "SELECT count(*) FROM vorka.mensagem_erro"), catalogue);
    EXPECT_EQ(scalar(*admin, "SELECT count(*) FROM vorka_ven.tipo_entidade"), QStringLiteral("7"));
    EXPECT_NO_THROW(login(kUser, QStringLiteral("outra")));
    EXPECT_THROW(login(kUser, kPassword), db::Error);
}

TEST_F(PostgresServer, LoginConnectsWithItsPasswordOnly) {
    EXPECT_EQ(scalar(*login(), "SELECT current_user"), kUser);
    // A login's sessions never write bound values to the server's log, compile no JIT code and
    // sort a year's trips in memory.
    for (const auto& [setting, value] : {std::pair{"jit", "off"},
                                         {"work_mem", "64MB"},
                                         {"log_parameter_max_length", "0"},
                                         {"log_parameter_max_length_on_error", "0"}})
        EXPECT_EQ(scalar(*login(), QByteArray("SHOW ") + setting), QString::fromLatin1(value))
            << setting;
    for (const auto& [user, password] :
         std::vector<std::pair<QString, QString>>{{kUser, QStringLiteral("errada")},
                                                  {QStringLiteral("vorka_login"), kPassword},
                                                  {QStringLiteral("NINGUEM"), kPassword}}) {
        try {
            login(user, password);
            ADD_FAILURE() << user.toStdString() << " logged in";
        } catch (const db::Error& error) {
            EXPECT_FALSE(error.message().contains(password)) << error.message().toStdString();
        }
    }
}

// Names that are not plain logins never reach a statement.
TEST_F(PostgresServer, LoginNamesAreValidated) {
    auto admin = superuser();
    for (const QString& bad : {QStringLiteral("a\"; DROP ROLE postgres; --"), QStringLiteral(""),
                               QStringLiteral("1ABC"), QStringLiteral("NOME COM ESPACO")})
        EXPECT_THROW(server::postgres::setLoginPassword(*admin, bad, kPassword, true), db::Error)
            << bad.toStdString();
    // No client could send a password with a NUL in it.
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_THROW(server::postgres::setLoginPassword(*admin, kUser, nul, false), db::Error);
    EXPECT_THROW(server::postgres::setRolePassword(*admin, QStringLiteral("VORKA_USER"), nul),
                 db::Error);
    // An existing superuser is no application login.
    EXPECT_THROW(
        server::postgres::setLoginPassword(*admin, QStringLiteral("postgres"), kPassword, false),
        db::Error);
}

TEST_F(PostgresServer, LoginHasTheRightsTheStatementsNeedAndNoMore) {
    auto user = loginWithRole();
    const QByteArray allowed[] = {
        "SELECT vorka.pkg_erro__mensagem_erro('ORA-01476')",
        "SELECT count(*) FROM vorka_fis.empresa",
        "SELECT count(*) FROM vorka_fis.nota_fiscal",
        "SELECT count(*) FROM vorka_fis.inconsistencia_contabilizacao",
        "DELETE FROM vorka_fis.inconsistencia_contabilizacao",
        "SELECT count(*) FROM vorka_ven.entidade, vorka_ven.relacionamento_entidade, "
        "vorka_ven.conta_corrente_entidade, vorka_ven.tipo_entidade",
        "SELECT count(*) FROM vorka_pec.ordem_compra_gado, vorka_pec.recebimento_gado, "
        "vorka_pec.item_recebimento_gado, vorka_pec.especie_gado, vorka_pec.propriedade_rural, "
        "vorka_pec.propriedade_rural_distancia",
        "SELECT count(*) FROM vorka_fin.cidade, vorka_fin.cep, vorka_fin.especie_comissao, "
        "vorka_fro.tipo_frota",
        "CALL vorka.inicia_sessao()",
        "INSERT INTO pg_temp.vorka_session (name, c_value) VALUES ('x', 'y')",
        "CALL vorka.set_nls_parameters()",
        "CALL vorka_fis.pkg_inconsistencia_contabil__grava_inconsistencia()",
    };
    for (const QByteArray& sql : allowed) EXPECT_EQ(failure(*user, sql), QString()) << sql.data();

    const QByteArray refused[] = {
        "SELECT count(*) FROM vorka.mensagem_erro",
        "SELECT * FROM vorka.papel_banco",
        "SELECT * FROM vorka.usuario_banco",
        "SELECT * FROM vorka.parametro_servidor",
        "SELECT * FROM vorka_fis.log_contabilizacao",
        "INSERT INTO vorka_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'x')",
        "UPDATE vorka.mensagem_erro SET mensagem = 'x'",
        "DELETE FROM vorka_pec.recebimento_gado",
        "INSERT INTO vorka_fis.inconsistencia_contabilizacao (usuario) VALUES ('TESTE')",
        "UPDATE vorka.papel_banco SET hash_senha = 'x'",
        "CREATE TABLE vorka.t (x int)",
        "ALTER ROLE \"TESTE\" SUPERUSER",
    };
    for (const QByteArray& sql : refused) EXPECT_NE(failure(*user, sql), QString()) << sql.data();

    // Without the role, or with a mark the login made itself, the tables read nothing (the
    // policy is asked once a table has a row).
    superuser()->exec(
        "INSERT INTO vorka_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'A')");
    auto withoutRole = login();
    withoutRole->exec("CREATE TEMPORARY TABLE vorka_papel_ativo ()");
    EXPECT_TRUE(failure(*withoutRole, "SELECT count(*) FROM vorka_fis.empresa")
                    .contains(QLatin1String("ORA-01031: insufficient privileges")));
}

// Under the row policies a statement's own comparisons become index searches only through
// leakproof operators: each per-row lookup of the report statements (numeric keys) finds its
// index as a search condition. Sequential scans are priced out so that tiny tables use
// indexes too.
TEST_F(PostgresServer, PerRowLookupsUseTheirIndexesUnderTheRowPolicies) {
    auto user = loginWithRole();
    user->exec("SET enable_seqscan = off");
    const struct {
        const char* lookup;
        const char* index;
    } cases[] = {
        {"SELECT sum(quantidade) FROM vorka_pec.item_recebimento_gado WHERE "
         "id_recebimento_gado = 1::numeric",
         "ix_item_recebimento_gado_recebimento"},
        {"SELECT id_recebimento_gado FROM vorka_pec.recebimento_gado WHERE "
         "id_recebimento_gado_principal = 1::numeric",
         "ix_recebimento_gado_principal_chave"},
        {"SELECT numero_nota FROM vorka_fis.nota_fiscal WHERE id_ordem_compra_gado = 1::numeric "
         "AND tipo_nota = 'E' AND situacao <> 'C'",
         "ix_nota_fiscal_ordem_notas"},
        {"SELECT km FROM vorka_pec.propriedade_rural_distancia WHERE id_propriedade_rural = "
         "1::numeric AND codigo_empresa = 1::numeric AND tipo_distancia = 'A'",
         "propriedade_rural_distancia_pkey"},
    };
    for (const auto& c : cases) {
        const QString plan = planOf(*user, QByteArray("EXPLAIN ") + c.lookup);
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << c.lookup << "\n"
                                                           << plan.toStdString();
        // searched by the key, not read whole with the comparison as a filter
        EXPECT_TRUE(plan.contains(QLatin1String("Index Cond:"))) << plan.toStdString();
    }
}

// The per-row package functions, read as the dialect writes them, are inlined by the planner:
// no call of the function is left in the plan, only the lookup of its body through its index.
// A STRICT or PL/pgSQL body, a SET clause or SECURITY DEFINER would silently undo it.
TEST_F(PostgresServer, PerRowPackageFunctionsAreInlinedIntoTheStatement) {
    auto user = loginWithRole();
    user->exec("SET enable_seqscan = off");
    const struct {
        const char* statement;
        const char* function;
        const char* index;
    } cases[] = {
        {"SELECT (SELECT * FROM vorka_pec.pkg_ordem_compra_gado__notas_fiscais_entrada("
         "o.id_ordem_compra_gado)) FROM vorka_pec.ordem_compra_gado o",
         "notas_fiscais_entrada", "ix_nota_fiscal_ordem_notas"},
        {"SELECT (SELECT * FROM vorka_pec.pkg_propriedade_rural_distanc__distancia_propriedade_"
         "rural(p.id_propriedade_rural, 1, 'T')) FROM vorka_pec.propriedade_rural p",
         "distancia_propriedade_rural", "propriedade_rural_distancia_pkey"},
    };
    for (const auto& c : cases) {
        const QString plan = planOf(*user, QByteArray("EXPLAIN VERBOSE ") + c.statement);
        EXPECT_FALSE(plan.contains(QLatin1String(c.function))) << plan.toStdString();
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << plan.toStdString();
    }
}

// After a load, VACUUM (ANALYZE) leaves every table of the server all-visible, so that the
// per-row lookups' index-only scans never read the table: also the tables it reaches first,
// while the load's last moments may still hold back their marks.
TEST_F(PostgresServer, ALoadEndsWithEveryTableAllVisible) {
    auto owner = superuser();
    owner->exec(
        "BEGIN; INSERT INTO vorka_fis.nota_fiscal (numero_nota, id_ordem_compra_gado) "
        "SELECT n, n / 2 FROM generate_series(1, 20000) n; "
        "INSERT INTO vorka.mensagem_erro (chave, mensagem) "
        "SELECT 'CHAVE_' || n, 'mensagem ' || n FROM generate_series(1, 2000) n; COMMIT");
    server::postgres::vacuumAnalyze(*owner);
    const auto rows = owner->query(
        "SELECT n.nspname || '.' || c.relname, c.relallvisible || ' of ' || c.relpages "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind = 'r' AND n.nspname LIKE 'vorka%' AND c.relallvisible < c.relpages");
    for (const QStringList& row : rows)
        ADD_FAILURE() << row.value(0).toStdString() << ": " << row.value(1).toStdString()
                      << " pages all-visible";
}

TEST_F(PostgresServer, SessionStateBelongsToOneConnection) {
    auto first = login();
    auto second = login();
    first->exec(
        "CALL vorka.inicia_sessao(); CALL vorka.pkg_vorka__set_empresa(7); "
        "CALL vorka.set_nls_parameters();"
        "INSERT INTO pg_temp.vorka_session (name, c_value) VALUES ('PASSWORD', 'x')");
    second->exec("CALL vorka.inicia_sessao(); CALL vorka.pkg_vorka__set_empresa(3)");
    first->query("CALL vorka.set_role($1, $2)", {QStringLiteral("vorka_user"), kRolePassword});

    EXPECT_EQ(scalar(*first, "SELECT vorka.pkg_vorka__get_empresa()::text"), QStringLiteral("7"));
    EXPECT_EQ(scalar(*second, "SELECT vorka.pkg_vorka__get_empresa()::text"), QStringLiteral("3"));
    EXPECT_EQ(scalar(*first, "SELECT current_setting('vorka.papel', true)"),
              QStringLiteral("VORKA_USER"));
    EXPECT_EQ(scalar(*second, "SELECT coalesce(current_setting('vorka.papel', true), '')"),
              QString());
    EXPECT_EQ(scalar(*second, "SELECT coalesce(current_setting('vorka.nls', true), '')"),
              QString());
    EXPECT_EQ(scalar(*first, "SELECT count(*) FROM pg_temp.vorka_session"), QStringLiteral("1"));
    EXPECT_EQ(scalar(*second, "SELECT count(*) FROM pg_temp.vorka_session"), QStringLiteral("0"));

    first->exec("CALL vorka.pkg_vorka__set_empresa(NULL)");
    EXPECT_EQ(scalar(*first, "SELECT coalesce(vorka.pkg_vorka__get_empresa()::text, '<null>')"),
              QStringLiteral("<null>"));
}

TEST_F(PostgresServer, RolePasswordIsCheckedOnTheServer) {
    auto user = login();
    const struct {
        QString role, password, error;
    } cases[] = {
        {QStringLiteral("VORKA_USER"), QStringLiteral("errada"),
         QStringLiteral("ORA-01979: missing or invalid password for role 'VORKA_USER'")},
        {QStringLiteral("VORKA_USER"), QString(),
         QStringLiteral("ORA-01979: missing or invalid password for role 'VORKA_USER'")},
        {QStringLiteral("NENHUM"), kRolePassword,
         QStringLiteral("ORA-01919: role 'NENHUM' does not exist")},
        {QStringLiteral(" vorka_user "), kRolePassword, QString()},
    };
    for (const auto& c : cases) {
        const QString message = failure(*user, "CALL vorka.set_role($1, $2)", {c.role, c.password});
        EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0)
                      .remove(QRegularExpression(QStringLiteral("^ERROR:\\s+"))),
                  c.error)
            << c.role.toStdString();
        EXPECT_FALSE(!c.password.isEmpty() && message.contains(c.password));
    }
    EXPECT_EQ(scalar(*user, "SELECT current_setting('vorka.papel', true)"),
              QStringLiteral("VORKA_USER"));
}

// A shared table: each login sees and clears its own accounting inconsistencies only.
TEST_F(PostgresServer, AccountingProceduresKeepToTheSessionsLogin) {
    auto admin = superuser();
    server::postgres::setLoginPassword(*admin, QStringLiteral("OUTRO"), kPassword, true);
    admin->exec(
        "INSERT INTO vorka_fis.log_contabilizacao (usuario, codigo_empresa, chave, especie) "
        "VALUES ('TESTE', 1, 10, 'NF'), ('TESTE', 1, 11, NULL), ('OUTRO', 2, 20, 'NF')");
    auto mine = loginWithRole();
    auto other = loginWithRole(QStringLiteral("OUTRO"));
    mine->exec("CALL vorka_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    mine->exec("CALL vorka_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");  // no repeats
    other->exec("CALL vorka_fis.pkg_inconsistencia_contabil__grava_inconsistencia()");
    EXPECT_EQ(scalar(*admin, "SELECT count(*) FROM vorka_fis.inconsistencia_contabilizacao"),
              QStringLiteral("3"));
    EXPECT_EQ(scalar(*mine,
                     "SELECT string_agg(chave::text, ',' ORDER BY chave) FROM "
                     "vorka_fis.inconsistencia_contabilizacao"),
              QStringLiteral("10,11"));

    // The plug-in's clean-up block: the procedure and a DELETE without a condition.
    mine->exec(
        "CALL vorka_fis.pkg_inconsistencia_contabil__zera_inconsistencia(); "
        "DELETE FROM vorka_fis.inconsistencia_contabilizacao");
    EXPECT_EQ(scalar(*admin,
                     "SELECT string_agg(usuario || chave, ',') FROM "
                     "vorka_fis.inconsistencia_contabilizacao"),
              QStringLiteral("OUTRO20"));
    EXPECT_EQ(scalar(*admin,
                     "SELECT string_agg(usuario || chave, ',') FROM "
                     "vorka_fis.log_contabilizacao"),
              QStringLiteral("OUTRO20"));
}

}  // namespace
