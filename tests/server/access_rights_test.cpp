// One access model on both servers: a login reads what the role grants once SET ROLE has
// enabled it, writes nowhere but its own accounting inconsistencies, and never reaches logins,
// roles, settings or the error catalogue; the administrator loads data within Oracle's limits.
#include "server_fixture.h"

namespace servertest {
namespace {

class AccessRights : public OnBothServers<ServerTest> {
protected:
    // The message of the db::Error that running `sql` on `alias` throws; "" when it runs.
    static QString errorOf(const QString& alias, const QString& sql) {
        return errorMessageOf([&] {
            db::Query query;
            query.setDatabaseName(alias);
            query.setSql({sql});
            if (sql.startsWith(QLatin1String("SELECT")))
                query.open();
            else
                query.execSQL();
        });
    }
};

constexpr const char* kRefused = "ORA-01031: insufficient privileges";

TEST_P(AccessRights, LoginIsRefusedWhatTheRoleDoesNotGrant) {
    // A row in every table read below: PostgreSQL asks the policy only of a table with rows.
    insert("VORKA_VEN.ENTIDADE", {{"ID_ENTIDADE", 1}, {"CODIGO_ENTIDADE", 1}, {"NOME", "Rota"}});
    insert("VORKA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico"}});
    insert(
        "VORKA_FIS.NOTA_FISCAL",
        {{"NUMERO_NOTA", 12}, {"ID_ORDEM_COMPRA_GADO", 1}, {"TIPO_NOTA", "E"}, {"SITUACAO", "N"}});
    insert("VORKA_FIS.LOG_CONTABILIZACAO", {{"USUARIO", "OUTRO"}, {"DESCRICAO_ERRO", "x"}});
    // A second session of the same login that never ran SET ROLE.
    db::Database withoutRole(QStringLiteral("Without_Role"));
    withoutRole.setParams(connectionParams(kUser, kPassword));
    withoutRole.open();

    const struct {
        const char* attempt;
        const char* alias;
        const char* sql;
    } cases[] = {
        // The issue's take-over: copy one's own hash over another login's.
        {"rewrite a login's hash", "Data_Base",
         "UPDATE VORKA.USUARIO_BANCO SET HASH_SENHA = (SELECT HASH_SENHA FROM "
         "VORKA.USUARIO_BANCO WHERE LOGIN = 'TESTE') WHERE LOGIN = 'BOSS'"},
        {"read the logins", "Data_Base", "SELECT LOGIN FROM VORKA.USUARIO_BANCO"},
        {"count the logins", "Data_Base", "SELECT COUNT(*) N FROM VORKA.USUARIO_BANCO"},
        // PostgreSQL does not resolve a bare name into the server's schemas (ORA-00942);
        // SQLite looks in every attached schema.
        {"count the logins by their bare name", "Data_Base",
         "SELECT COUNT(*) N FROM USUARIO_BANCO"},
        {"lock everyone out", "Data_Base", "DELETE FROM VORKA.USUARIO_BANCO"},
        {"add a login", "Data_Base",
         "INSERT INTO VORKA.USUARIO_BANCO (LOGIN, HASH_SENHA) VALUES ('OUTRO', 'x')"},
        {"read the role hashes", "Data_Base", "SELECT * FROM VORKA.PAPEL_BANCO"},
        {"rewrite the role hash", "Data_Base", "UPDATE VORKA.PAPEL_BANCO SET HASH_SENHA = 'x'"},
        {"rewrite the error catalogue", "Data_Base",
         "UPDATE VORKA.MENSAGEM_ERRO SET MENSAGEM = 'Tudo certo.'"},
        {"empty the error catalogue", "Data_Base", "DELETE FROM VORKA.MENSAGEM_ERRO"},
        {"read the error catalogue", "Data_Base", "SELECT CHAVE FROM VORKA.MENSAGEM_ERRO"},
        {"rewrite the settings", "Data_Base", "UPDATE VORKA.PARAMETRO_SERVIDOR SET VALOR = 86400"},
        {"add a setting", "Data_Base",
         "INSERT INTO VORKA.PARAMETRO_SERVIDOR (NOME, VALOR) VALUES "
         "('DESLOCAMENTO_RELOGIO', 86400)"},
        {"read the accounting log", "Data_Base",
         "SELECT DESCRICAO_ERRO FROM VORKA_FIS.LOG_CONTABILIZACAO"},
        {"write a table the role only reads", "Data_Base",
         "UPDATE VORKA_VEN.ENTIDADE SET NOME = 'Outro'"},
        {"insert into a table the role only reads", "Data_Base",
         "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (9, 'X')"},
        {"delete from a table the role only reads", "Data_Base", "DELETE FROM VORKA_VEN.ENTIDADE"},
        {"add an inconsistency", "Data_Base",
         "INSERT INTO VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO (USUARIO) VALUES ('OUTRO')"},
        {"read without SET ROLE", "Without_Role", "SELECT NOME FROM VORKA_VEN.ENTIDADE"},
        {"read a company without SET ROLE", "Without_Role",
         "SELECT RAZAO_SOCIAL FROM VORKA_FIS.EMPRESA"},
        {"a function reading the role's tables without SET ROLE", "Without_Role",
         "SELECT VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(1) N FROM DUAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempt);
        const QString error = errorOf(QString::fromLatin1(c.alias), QString::fromLatin1(c.sql));
        const bool bareName = !QByteArray(c.sql).contains('.');
        if (bareName && server() == Server::Postgres)
            EXPECT_TRUE(error.startsWith(QLatin1String("ORA-00942"))) << error.toStdString();
        else
            EXPECT_EQ(error.toStdString(), kRefused);
    }

    // What the role grants still works, the catalogue answers through its function with or
    // without the role, and nothing above changed a login.
    EXPECT_EQ(scalar("SELECT NOME FROM VORKA_VEN.ENTIDADE").toString(), QStringLiteral("Rota"));
    for (const char* alias : {"Data_Base", "Without_Role"}) {
        db::Query message;
        message.setDatabaseName(QString::fromLatin1(alias));
        message.setSql(
            {"SELECT VORKA.PKG_ERRO.MENSAGEM_ERRO('ORA-01476: divisor is equal to "
             "zero') M FROM DUAL"});
        message.open();
        EXPECT_EQ(message.field(0).asString(), QStringLiteral("Divisão por zero.")) << alias;
    }
    withoutRole.close();
    db::Database again(QStringLiteral("Again"));
    again.setParams(connectionParams(kUser, kPassword));
    EXPECT_NO_THROW(again.open());
}

TEST_P(AccessRights, LoginSeesAndClearsItsOwnInconsistenciesOnly) {
    for (const char* user : {kUser, "OUTRO"})
        insert("VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO",
               {{"USUARIO", user}, {"DESCRICAO_ERRO", QStringLiteral("falha de %1").arg(user)}});
    EXPECT_EQ(count("VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 1);
    EXPECT_EQ(
        scalar("SELECT DESCRICAO_ERRO FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO").toString(),
        QStringLiteral("falha de TESTE"));
    // As the error dialog clears them.
    exec({"BEGIN", "  VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
          "  DELETE VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"});
    EXPECT_EQ(administratorScalar("SELECT COUNT(*) FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                  "WHERE USUARIO = 'OUTRO'")
                  .toLongLong(),
              1);
    EXPECT_EQ(administratorScalar("SELECT COUNT(*) FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO")
                  .toLongLong(),
              1);
}

TEST_P(AccessRights, AdministratorLoadsDataWithinTheDeclaredLengths) {
    // NOME is VARCHAR2(80): 80 characters fit whatever their bytes, 81 and 40,000 do not.
    const QString eighty = QString(80, QChar(0x00E7));  // 'ç', two bytes each
    administratorExec(
        "INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) "
        "VALUES (1, 1, :NOME)",
        {{"NOME", eighty}});
    EXPECT_EQ(administratorScalar("SELECT NOME FROM VORKA_VEN.ENTIDADE").toString(), eighty);
    const struct {
        const char* attempt;
        const char* sql;
        int length;
    } cases[] = {
        {"insert one character too many",
         "INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (2, 2, :V)",
         81},
        {"update to 40,000 characters", "UPDATE VORKA_VEN.ENTIDADE SET NOME = :V", 40000},
        {"a company name beyond 100",
         "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, :V)", 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempt);
        const QString message = errorMessageOf([&] {
            administratorExec(QString::fromLatin1(c.sql), {{"V", QString(c.length, 'x')}});
        });
        EXPECT_TRUE(message.startsWith(QLatin1String("ORA-12899: value too large for column")))
            << message.toStdString();
        if (server() == Server::Embedded) {
            EXPECT_TRUE(message.contains(QStringLiteral("(actual: %1, maximum: ").arg(c.length)))
                << message.toStdString();
        }
    }
    EXPECT_EQ(administratorScalar("SELECT NOME FROM VORKA_VEN.ENTIDADE").toString(), eighty);
}

SERVERTEST_ON_BOTH_SERVERS(AccessRights);

// Oracle's VARCHAR2 limit in SQL holds for `||` on the embedded server; a recursive query
// doubling a string reached 3.7 GB in 85 s. (PostgreSQL's text has no such limit.)
using EmbeddedValueLimits = ServerTest;

TEST_F(EmbeddedValueLimits, ConcatenationStopsAtOracleLimit) {
    const QString half(2000, 'x');
    EXPECT_EQ(scalar("SELECT LENGTH(:S || :S) L FROM DUAL", {{"S", half}}).toLongLong(), 4000);
    const struct {
        const char* sql;
        Binds binds;
    } cases[] = {
        {"SELECT LENGTH(:S || :S || 'y') L FROM DUAL", {{"S", half}}},
        {"WITH R (S, N) AS (SELECT 'ab' S, 1 N FROM DUAL UNION ALL "
         "SELECT S || S, N + 1 FROM R WHERE N < 40) SELECT MAX(LENGTH(S)) L FROM R",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(
            errorMessageOf([&] { scalar(QString::fromLatin1(c.sql), c.binds); }).toStdString(),
            "ORA-01489: result of string concatenation is too long");
    }
}

}  // namespace
}  // namespace servertest
