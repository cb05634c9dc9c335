// The error dialog's message lookup and the accounting-inconsistency procedures and listing.
#include <QDate>

#include "server/server_files.h"
#include "server_fixture.h"

namespace servertest {
namespace {

// Kept free of the server parameter so that the tests for both servers and those for the embedded
// one can share messageFor.
class ErrorStatements : public ServerTest {
protected:
    // As the error dialog asks for the text to show.
    QString messageFor(const QString& error) {
        // The error text travels as a bind value, so quotes, semicolons and line breaks in it need
        // no escaping. The case with 'com' in quotes depends on this.
        auto query =
            open({"select vorka.pkg_erro.mensagem_erro(:1) mensagem from dual"}, {{"1", error}});
        return query->fieldByName(QStringLiteral("mensagem")).asString();
    }
};

class ServerErrorStatements : public OnBothServers<ErrorStatements> {};
// Upgrading a server's files belongs to the embedded server.
using EmbeddedErrorStatements = ErrorStatements;

// The block is a single line without breaks between its statements, so the server has to split it
// at the semicolons.
const QString kRecord =
    QStringLiteral("BEGIN  VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
// The DELETE empties only the listing. The log rows it was filled from have to be dealt with by
// the procedure before it, or the next recording would bring them back. The DELETE names no user
// and relies on the server to limit it to the session user's rows.
const QString kClear = QStringLiteral(
    "BEGIN  VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
    "VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
// Selects the full description through i.* and a copy cut to 250 characters under its own name, so
// both are available for one row.
const QStringList kListing = {"select i.*,",
                              "       substr(i.descricao_erro, 1, 250) descricao",
                              "  from vorka_fis.inconsistencia_contabilizacao i",
                              "order by i.data,",
                              "         i.especie",
                              " "};

TEST_P(ServerErrorStatements, MessageLookup) {
    // This key has 20 characters, so it outranks a shorter one found in the same message. The
    // ORA-02291 case below contains it inside the constraint name.
    insert("VORKA.MENSAGEM_ERRO", {{"CHAVE", "FK_RECEBIMENTO_ORDEM"},
                                   {"MENSAGEM", "O recebimento precisa de uma ordem de compra."}});
    struct Case {
        QString error, shown;
    } cases[] = {
        // a catalogue key anywhere in the message
        {"General SQL error.\nORA-00001: unique constraint (VORKA_VEN.UK_ENTIDADE) violated",
         "Registro já cadastrado: a informação não pode se repetir."},
        {"UNIQUE constraint failed: ENTIDADE.CODIGO_ENTIDADE",
         "Registro já cadastrado: a informação não pode se repetir."},
        // the longest matching key wins over the general one
        {"ORA-02291: integrity constraint (VORKA_PEC.FK_RECEBIMENTO_ORDEM) violated",
         "O recebimento precisa de uma ordem de compra."},
        {"x: database disk image is malformed",
         "Arquivo do banco de dados do servidor danificado."},
        // the PostgreSQL driver's own messages have texts on both servers
        {"ORA-12541: TNS:no listener (postgresql:///x)",
         "O servidor de banco de dados não está respondendo. Verifique se ele está no ar e "
         "acessível pela rede."},
        // an application error shows its own text, trimmed, up to the end of its line
        {"ORA-20001: Ordem de compra já encerrada.\nORA-06512: at line 1",
         "Ordem de compra já encerrada."},
        {"ORA-20005:  Sem frete  \nlinha 2", "Sem frete"},
        // one without a text, and keys in other letters, are no match
        {"ORA-20005:   ", "ORA-20005:   "},
        {"ora-01476: divisor is equal to zero", "ora-01476: divisor is equal to zero"},
        // anything else comes back as it is, line breaks included
        {"Primeira linha\nSegunda linha\nTerceira linha",
         "Primeira linha\nSegunda linha\nTerceira linha"},
        {"Erro 'com' aspas; e ponto e vírgula", "Erro 'com' aspas; e ponto e vírgula"},
    };
    // The cases without a match expect their own input back, so for them error and shown are the
    // same text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        EXPECT_EQ(messageFor(c.error), c.shown);
    }
    // Asked through scalar rather than messageFor, because the result has to be a real NULL and a
    // string comparison could not tell that from an empty text.
    EXPECT_TRUE(scalar("select vorka.pkg_erro.mensagem_erro(NULL) m from dual").isNull());
}

TEST_F(EmbeddedErrorStatements, ServerOfTheLastVersionGainsTheNewCatalogueTexts) {
    // The session is closed before the files are changed directly. The inner scope then releases
    // that second handle before the server is opened again.
    database().close();
    {
        // As a server of the previous version left it: no texts for the engine's messages.
        server::ServerFiles files(directory());
        // SQLite keeps user_version in each database file, so the six attached schemas are set
        // back one by one. The deleted row is the text that the upgrade has to supply again.
        for (const char* sql :
             {"DELETE FROM VORKA.MENSAGEM_ERRO WHERE CHAVE = 'Cannot write the PDF file'",
              "PRAGMA VORKA.user_version = 2", "PRAGMA VORKA_FIS.user_version = 2",
              "PRAGMA VORKA_VEN.user_version = 2", "PRAGMA VORKA_PEC.user_version = 2",
              "PRAGMA VORKA_FIN.user_version = 2", "PRAGMA VORKA_FRO.user_version = 2"})
            ASSERT_EQ(sqlite3_exec(files.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK)
                << sql;
    }
    // Nothing in the test calls an upgrade, so opening the server has to bring the text back.
    database().open();
    // The catalogue key is only the start of this message. The path and the system's reason after
    // it must not prevent the match.
    EXPECT_EQ(messageFor("Cannot write the PDF file \"/x/a.pdf\": No such file or directory"),
              QStringLiteral("Não foi possível gravar o arquivo PDF. Verifique se a pasta existe, "
                             "se há permissão de gravação e se o arquivo não está aberto em outro "
                             "programa."));
}

TEST_P(ServerErrorStatements, RecordListAndClearInconsistencies) {
    // Longer than the 250 characters the listing cuts to, so the short and the full description
    // can be told apart.
    const QString longText = QString(600, QLatin1Char('x'));
    // Logged in an order that differs from the expected listing, with the last row belonging to
    // another user, so neither the sorting nor the filter by user can pass by accident.
    const QVariant logged[][6] = {
        {1, kUser, QDate(2025, 12, 2), "Nota Fiscal", "NF 1", "Conta não informada"},
        {2, kUser, QDate(2025, 12, 1), "Conta Corrente", "L 5", longText},
        {3, kUser, QDate(2025, 12, 2), "Conta Corrente", "L 6", "Histórico inexistente"},
        {4, "OUTRO", QDate(2025, 12, 1), "Nota Fiscal", "NF 9", "De outro usuário"},
    };
    for (const auto& l : logged)
        insert("VORKA_FIS.LOG_CONTABILIZACAO", {{"ID_LOG_CONTABILIZACAO", l[0]},
                                                {"USUARIO", l[1]},
                                                {"CODIGO_EMPRESA", 1},
                                                {"DATA", l[2]},
                                                {"CHAVE", l[0]},
                                                {"ESPECIE", l[3]},
                                                {"DOCUMENTO", l[4]},
                                                {"DESCRICAO_ERRO", l[5]}});

    exec(kRecord);
    exec(kRecord);  // recording again repeats nothing
    auto listing = open(kListing);
    for (const char* column :
         {"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"})
        EXPECT_GE(listing->fieldIndex(QString::fromLatin1(column)), 0) << column;
    const auto result = rows(*listing);
    // Four rows were logged, one of them by OUTRO. A second recording that repeated rows would
    // give six here instead of three. Fatal, because the lines below index the result.
    ASSERT_EQ(result.size(), 3u);  // the session user's only
    // By date, then by kind.
    EXPECT_EQ(result[0]["DOCUMENTO"].toString(), QStringLiteral("L 5"));
    // L 6 and NF 1 share 2 December, so the kind decides: "Conta Corrente" sorts before "Nota
    // Fiscal" although NF 1 was logged first.
    EXPECT_EQ(result[1]["DOCUMENTO"].toString(), QStringLiteral("L 6"));
    EXPECT_EQ(result[2]["DOCUMENTO"].toString(), QStringLiteral("NF 1"));
    EXPECT_EQ(result[0]["DESCRICAO"].toString().size(), 250);
    EXPECT_EQ(result[0]["DESCRICAO_ERRO"].toString(), longText);
    // The date column comes back as a date with time, so the expected value is the start of that
    // day.
    EXPECT_EQ(result[0]["DATA"].toDateTime(), QDate(2025, 12, 1).startOfDay());

    exec(kClear);
    EXPECT_EQ(count("VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    // Clearing must leave the other user's log row alone. Only the administrator can count it, as
    // the same statement fails for the login.
    const QString others =
        QStringLiteral("SELECT COUNT(*) FROM VORKA_FIS.LOG_CONTABILIZACAO WHERE USUARIO = 'OUTRO'");
    EXPECT_EQ(administratorScalar(others).toInt(), 1);
    EXPECT_THROW(scalar(others), db::Error);  // logins do not read the log
    exec(kRecord);                            // once cleared, nothing is left to record
    EXPECT_EQ(count("VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
}

// Covers a missing argument, an argument the procedure does not take and a text that cannot be
// converted, each with the code Oracle reports for it.
TEST_P(ServerErrorStatements, ProcedureArgumentsAreChecked) {
    struct Case {
        const char* block;
        const char* code;
    } cases[] = {
        {"BEGIN VORKA.PKG_VORKA.SET_EMPRESA; END;", "PLS-00306"},
        {"BEGIN VORKA.SET_NLS_PARAMETERS(1); END;", "PLS-00306"},
        {"BEGIN VORKA.PKG_VORKA.SET_EMPRESA('abc'); END;", "ORA-06502"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // Caught by hand instead of with EXPECT_THROW because the message must also carry the
        // expected code. If the block runs through, the failure is added explicitly.
        try {
            exec(QString::fromLatin1(c.block));
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.code))) << error.what();
        }
    }
    EXPECT_THROW(exec("BEGIN VORKA.PKG_VORKA.NAO_EXISTE; END;"), db::Error);
}

SERVERTEST_ON_BOTH_SERVERS(ServerErrorStatements);

}  // namespace
}  // namespace servertest
