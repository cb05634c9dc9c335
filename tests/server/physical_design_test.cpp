// The embedded server's physical design: the report statements' per-row lookups are answered
// by one index each, and servers of the previous layouts are brought to it keeping every row.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>
#include <QTemporaryDir>

#include "server/admin.h"
#include "server/server_files.h"

namespace {

// Orders, receivings and invoices as version 3 kept them: rowid tables beside a key index, and
// the invoices' index without SITUACAO. The rows hold the values that could change on a copy:
// NULLs, a fraction, a text key read as a number, an attached receiving.
constexpr const char* kVersion3Server = R"sql(
CREATE TABLE VORKA_PEC.ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO NUMBER NOT NULL PRIMARY KEY, CODIGO_EMPRESA NUMBER NOT NULL,
    ID_ENTIDADE NUMBER, DATA_COMPRA DATE, DATA_ABATE DATE NOT NULL);
CREATE INDEX VORKA_PEC.IX_ORDEM_COMPRA_GADO_ABATE ON ORDEM_COMPRA_GADO (DATA_ABATE, CODIGO_EMPRESA);
INSERT INTO VORKA_PEC.ORDEM_COMPRA_GADO VALUES
    (901, 1, 601, '2025-03-01 00:00:00', '2025-03-03 00:00:00'),
    ('902', 2, NULL, NULL, '2025-04-01 00:00:00');
CREATE TABLE VORKA_PEC.RECEBIMENTO_GADO (
    ID_RECEBIMENTO_GADO NUMBER NOT NULL PRIMARY KEY, ID_ORDEM_COMPRA_GADO NUMBER,
    ID_PROPRIEDADE_RURAL NUMBER, ID_ENTIDADE_PROPRIETARIO NUMBER, SEQUENCIAL_TRANSPORTADORA NUMBER,
    CODIGO_TIPO_FROTA NUMBER, PLACA_CAMINHAO VARCHAR2(8), KM_NEGOCIADO NUMBER DEFAULT 0,
    KM_NEGOCIADO_TERRA NUMBER DEFAULT 0, VALOR_FRETE NUMBER, CABECAS_NEGOCIADA NUMBER,
    ID_RECEBIMENTO_GADO_PRINCIPAL NUMBER, DATA_RECEBIMENTO DATE);
CREATE INDEX VORKA_PEC.IX_RECEBIMENTO_GADO_ORDEM ON RECEBIMENTO_GADO (ID_ORDEM_COMPRA_GADO);
CREATE INDEX VORKA_PEC.IX_RECEBIMENTO_GADO_PRINCIPAL ON RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO_PRINCIPAL);
INSERT INTO VORKA_PEC.RECEBIMENTO_GADO VALUES
    (1, 901, 11, 601, 501, 1, 'ABC1D23', 120, 30, 1500.75, 40, NULL, '2025-03-03 08:30:00'),
    (2, 901, 11, 601, 501, 1, 'ABC1D24', 0, 0, NULL, 0, 1, NULL),
    (3, 902, NULL, NULL, NULL, NULL, NULL, 0.5, 0, 0, NULL, NULL, NULL);
CREATE TABLE VORKA_FIS.NOTA_FISCAL (
    ID_NOTA_FISCAL INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, CODIGO_EMPRESA NUMBER,
    NUMERO_NOTA NUMBER NOT NULL, SERIE VARCHAR2(3) DEFAULT '1',
    TIPO_NOTA VARCHAR2(1) DEFAULT 'E' NOT NULL, SITUACAO VARCHAR2(1) DEFAULT 'N' NOT NULL,
    DATA_EMISSAO DATE, ID_ENTIDADE NUMBER, ID_ORDEM_COMPRA_GADO NUMBER, VALOR_TOTAL NUMBER);
CREATE INDEX VORKA_FIS.IX_NOTA_FISCAL_ORDEM ON NOTA_FISCAL (ID_ORDEM_COMPRA_GADO, TIPO_NOTA, NUMERO_NOTA);
INSERT INTO VORKA_FIS.NOTA_FISCAL (CODIGO_EMPRESA, NUMERO_NOTA, ID_ORDEM_COMPRA_GADO) VALUES (1, 1234, 901);
ANALYZE;
PRAGMA VORKA.user_version = 3; PRAGMA VORKA_FIS.user_version = 3;
PRAGMA VORKA_VEN.user_version = 3; PRAGMA VORKA_PEC.user_version = 3;
PRAGMA VORKA_FIN.user_version = 3; PRAGMA VORKA_FRO.user_version = 3;
)sql";

// The first column of every row of `sql`, or each row's columns with their storage classes.
QStringList rowsOf(sqlite3* db, const char* sql, bool withTypes = false) {
    sqlite3_stmt* raw = nullptr;
    // EXPECT rather than ASSERT, because ASSERT_* returns without a value and cannot be used in a
    // function that returns a list. After a failed prepare `raw` stays null, the loop below is
    // skipped and the caller gets an empty list.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &raw, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Finalizes the statement on leaving the function, so that no open statement holds on to the
    // database when the caller is done with it.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    QStringList rows;
    while (raw && sqlite3_step(raw) == SQLITE_ROW) {
        QStringList row;
        // Without `withTypes` only column 0 is read, but it still carries its storage class, which
        // is why the expected values below look like "3:NAME" or "1:5".
        for (int i = 0; i < (withTypes ? sqlite3_column_count(raw) : 1); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            // The prefix is SQLite's type code: 1 integer, 2 float, 3 text, 5 NULL. It keeps a
            // NULL ("5:NULL") apart from the text 'NULL' ("3:NULL"), and the number 902 apart from
            // the text '902'.
            row << QString::number(sqlite3_column_type(raw, i)) + QLatin1Char(':') +
                       QString::fromUtf8(text ? text : "NULL");
        }
        // One string per row. Order 902 of the version 3 script reads
        // "1:902|1:2|5:NULL|5:NULL|3:2025-04-01 00:00:00": its quoted key became an integer
        // through the column's numeric affinity, while the date stayed text.
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

// A snapshot of the three tables that can be compared before and after an upgrade. ORDER BY 1
// sorts by key, so a new storage layout cannot change the order, and SELECT * makes a lost, added
// or moved column show as a difference too.
QStringList keptRows(sqlite3* db) {
    return rowsOf(db, "SELECT * FROM VORKA_PEC.ORDEM_COMPRA_GADO ORDER BY 1", true) +
           rowsOf(db, "SELECT * FROM VORKA_PEC.RECEBIMENTO_GADO ORDER BY 1", true) +
           rowsOf(db, "SELECT * FROM VORKA_FIS.NOTA_FISCAL ORDER BY 1", true);
}

// Writes a version 3 server by hand, lets the first ServerFiles go out of scope, then opens the
// same directory again and upgrades it. The old state therefore has to come from the files, as it
// would for a real server.
TEST(ServerPhysicalDesign, Version3ServerIsRebuiltKeepingEveryRowAndItsStatistics) {
    QTemporaryDir dir;
    QStringList before;
    {
        server::ServerFiles files(dir.path(), true);
        // createSchema is not called in this block: it would make the current tables and the
        // script's CREATE TABLE statements would fail. The script sets user_version to 3 itself,
        // as its last step.
        ASSERT_EQ(sqlite3_exec(files.handle(), kVersion3Server, nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(files.handle());
        before = keptRows(files.handle());
        // 2 orders, 3 receivings and 1 invoice. Without this check, two empty snapshots would
        // compare equal and the test would prove nothing.
        ASSERT_EQ(before.size(), 6);
    }
    server::ServerFiles files(dir.path());
    server::createSchema(files.handle());  // as every connection does on opening
    sqlite3* db = files.handle();

    // Compares values and storage classes, so a copy that turned 0.5 into text or a NULL into a
    // default of 0 fails here.
    EXPECT_EQ(keptRows(db), before);
    // The pattern has no closing %, so the stored CREATE TABLE text must end in WITHOUT ROWID. Any
    // words added after it in the schema would make this query return nothing.
    EXPECT_EQ(rowsOf(db,
                     "SELECT name FROM VORKA_PEC.sqlite_master WHERE type = 'table' AND name IN "
                     "('ORDEM_COMPRA_GADO', 'RECEBIMENTO_GADO') AND sql LIKE '%WITHOUT ROWID' "
                     "ORDER BY 1"),
              QStringList({"3:ORDEM_COMPRA_GADO", "3:RECEBIMENTO_GADO"}));
    // `sql IS NOT NULL` leaves out the indexes SQLite makes by itself for constraints. The list is
    // compared whole, so the old IX_NOTA_FISCAL_ORDEM must be gone as well as the new index
    // present.
    EXPECT_EQ(rowsOf(db,
                     "SELECT name FROM VORKA_FIS.sqlite_master WHERE tbl_name = 'NOTA_FISCAL' AND "
                     "type = 'index' AND sql IS NOT NULL"),
              QStringList({"3:IX_NOTA_FISCAL_ORDEM_NOTAS"}));
    // The rebuilt tables have statistics again; nothing of the set-aside tables is left.
    EXPECT_EQ(rowsOf(db, "SELECT DISTINCT tbl FROM VORKA_PEC.sqlite_stat1 ORDER BY 1"),
              QStringList({"3:ORDEM_COMPRA_GADO", "3:RECEBIMENTO_GADO"}));
    EXPECT_EQ(rowsOf(db, "PRAGMA VORKA_PEC.user_version"), QStringList({"1:5"}));
}

// Version 4 lacked the inconsistencies' index by login, named the attached receivings' index
// differently and had fewer catalogue texts; its tables stay as they are.
TEST(ServerPhysicalDesign, Version4ServerGainsTheNewIndexesKeepingEveryRow) {
    QTemporaryDir dir;
    QStringList before;
    {
        // There is no version 4 script: the current schema is created and then turned back by
        // undoing the differences. A later schema change must be undone here too if version 4 did
        // not have it.
        server::ServerFiles files(dir.path(), true);
        server::createSchema(files.handle());
        // The order matters: ANALYZE runs while the new indexes are absent, so statistics found
        // for them later come from the upgrade, and the version marks are set back to 4 last.
        ASSERT_EQ(
            sqlite3_exec(
                files.handle(),
                "DROP INDEX VORKA_FIS.IX_INCONSISTENCIA_CONTABILIZACAO_USUARIO;"
                "DROP INDEX VORKA_PEC.IX_RECEBIMENTO_GADO_PRINCIPAL_CHAVE;"
                "CREATE INDEX VORKA_PEC.IX_RECEBIMENTO_GADO_PRINCIPAL "
                "    ON RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO_PRINCIPAL);"
                "DELETE FROM VORKA.MENSAGEM_ERRO WHERE CHAVE = 'ORA-12541';"
                "UPDATE VORKA.MENSAGEM_ERRO SET MENSAGEM = 'antigo' WHERE CHAVE = 'ORA-01476';"
                "INSERT INTO VORKA_PEC.ORDEM_COMPRA_GADO VALUES "
                "    (901, 1, 601, '2025-03-01 00:00:00', '2025-03-03 00:00:00');"
                "INSERT INTO VORKA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, "
                "    ID_ORDEM_COMPRA_GADO, ID_RECEBIMENTO_GADO_PRINCIPAL, VALOR_FRETE) VALUES "
                "    (1, 901, NULL, 1500.75), (2, 901, 1, NULL);"
                "INSERT INTO VORKA_FIS.NOTA_FISCAL (NUMERO_NOTA, ID_ORDEM_COMPRA_GADO) "
                "    VALUES (1234, 901);"
                "INSERT INTO VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO (USUARIO, CHAVE) "
                "    VALUES ('TESTE', 10);"
                "ANALYZE;"
                "PRAGMA VORKA.user_version = 4; PRAGMA VORKA_FIS.user_version = 4;"
                "PRAGMA VORKA_VEN.user_version = 4; PRAGMA VORKA_PEC.user_version = 4;"
                "PRAGMA VORKA_FIN.user_version = 4; PRAGMA VORKA_FRO.user_version = 4;",
                nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(files.handle());
        // Taken after the script, with the inconsistency row added. That table holds a single row,
        // so its query needs no ORDER BY.
        before =
            keptRows(files.handle()) +
            rowsOf(files.handle(), "SELECT * FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO", true);
    }
    server::ServerFiles files(dir.path());
    // The call that created the schema above now finds files marked 4 and has to upgrade them in
    // place.
    server::createSchema(files.handle());
    sqlite3* db = files.handle();

    EXPECT_EQ(
        keptRows(db) + rowsOf(db, "SELECT * FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO", true),
        before);
    // The pattern matches both the old and the new index name, so one exact list proves the new
    // one exists and the old one was dropped.
    EXPECT_EQ(rowsOf(db,
                     "SELECT name FROM VORKA_PEC.sqlite_master WHERE tbl_name = "
                     "'RECEBIMENTO_GADO' AND name LIKE '%PRINCIPAL%'"),
              QStringList({"3:IX_RECEBIMENTO_GADO_PRINCIPAL_CHAVE"}));
    EXPECT_EQ(rowsOf(db,
                     "SELECT name FROM VORKA_FIS.sqlite_master WHERE tbl_name = "
                     "'INCONSISTENCIA_CONTABILIZACAO' AND type = 'index'"),
              QStringList({"3:IX_INCONSISTENCIA_CONTABILIZACAO_USUARIO"}));
    // The new indexes of tables with rows have statistics.
    EXPECT_EQ(rowsOf(db,
                     "SELECT idx FROM VORKA_PEC.sqlite_stat1 WHERE idx LIKE '%PRINCIPAL%' "
                     "UNION ALL SELECT idx FROM VORKA_FIS.sqlite_stat1 WHERE idx LIKE "
                     "'IX_INCONSISTENCIA%'"),
              QStringList({"3:IX_RECEBIMENTO_GADO_PRINCIPAL_CHAVE",
                           "3:IX_INCONSISTENCIA_CONTABILIZACAO_USUARIO"}));
    // The catalogue has its texts again: the missing one, and the changed one as it is now.
    EXPECT_EQ(rowsOf(db,
                     "SELECT MENSAGEM FROM VORKA.MENSAGEM_ERRO WHERE CHAVE IN ('ORA-01476', "
                     "'ORA-12541') ORDER BY CHAVE"),
              QStringList({"3:Divisão por zero.",
                           "3:O servidor de banco de dados não está respondendo. Verifique se "
                           "ele está no ar e acessível pela rede."}));
    // SQLite keeps user_version in each database file, so each of the six schemas has its own mark
    // and is checked separately. The temporary QByteArray lives until the full expression ends,
    // which keeps the pointer valid during the call.
    for (const char* schema :
         {"VORKA", "VORKA_FIS", "VORKA_VEN", "VORKA_PEC", "VORKA_FIN", "VORKA_FRO"})
        EXPECT_EQ(rowsOf(db, (QByteArray("PRAGMA ") + schema + ".user_version").constData()),
                  QStringList({"1:5"}))
            << schema;
}

// Each per-row lookup of the trips and analysis statements (and of their package functions)
// reads one index and nothing else.
TEST(ServerPhysicalDesign, PerRowLookupsReadOneCoveringIndex) {
    QTemporaryDir dir;
    // The tables stay empty and unanalyzed: the plans must come from the schema alone, not from
    // statistics.
    server::ServerFiles files(dir.path(), true);
    server::createSchema(files.handle());
    // A WITHOUT ROWID table is stored in its primary key's own tree, so a search by key reports
    // "USING PRIMARY KEY" and already reaches the other columns. The other lookups need an index
    // that holds every column they read.
    const struct {
        const char* lookup;
        const char* index;
    } cases[] = {
        {"SELECT NUMERO_NOTA FROM VORKA_FIS.NOTA_FISCAL WHERE ID_ORDEM_COMPRA_GADO = ?1 AND "
         "TIPO_NOTA = 'E' AND SITUACAO <> 'C' ORDER BY NUMERO_NOTA",
         "USING COVERING INDEX IX_NOTA_FISCAL_ORDEM_NOTAS"},
        {"SELECT SUM(QUANTIDADE) FROM VORKA_PEC.ITEM_RECEBIMENTO_GADO WHERE "
         "ID_RECEBIMENTO_GADO = ?1 AND ID_ESPECIE_GADO = ?2",
         "USING COVERING INDEX IX_ITEM_RECEBIMENTO_GADO_RECEBIMENTO"},
        // an attached receiving's key, for the head sums of its principal one
        {"SELECT ID_RECEBIMENTO_GADO FROM VORKA_PEC.RECEBIMENTO_GADO WHERE "
         "ID_RECEBIMENTO_GADO_PRINCIPAL = ?1",
         "USING COVERING INDEX IX_RECEBIMENTO_GADO_PRINCIPAL_CHAVE"},
        {"SELECT ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA FROM VORKA_PEC.ORDEM_COMPRA_GADO WHERE "
         "DATA_ABATE BETWEEN ?1 AND ?2",
         "USING COVERING INDEX IX_ORDEM_COMPRA_GADO_ABATE"},
        {"SELECT KM FROM VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA WHERE ID_PROPRIEDADE_RURAL = ?1 "
         "AND CODIGO_EMPRESA = ?2 AND TIPO_DISTANCIA = ?3",
         "USING PRIMARY KEY"},
        {"SELECT PLACA_CAMINHAO FROM VORKA_PEC.RECEBIMENTO_GADO WHERE ID_RECEBIMENTO_GADO = ?1",
         "USING PRIMARY KEY"},
    };
    for (const auto& c : cases) {
        // EXPLAIN QUERY PLAN does not run the lookup, so ?1 to ?3 can stay unbound. All columns
        // are asked for because the plan's text is in the last one, and the first is only a node
        // number.
        const QStringList plan = rowsOf(
            files.handle(), (QByteArray("EXPLAIN QUERY PLAN ") + c.lookup).constData(), true);
        // One row means one step. If the invoice index did not deliver NUMERO_NOTA in order, a
        // second row for a temporary sort tree would appear. ASSERT also stops the test before
        // front() is called on an empty list.
        ASSERT_EQ(plan.size(), 1) << c.lookup << "\n" << plan.join('\n').toStdString();
        EXPECT_TRUE(plan.front().contains(QLatin1String(c.index))) << c.lookup << "\n"
                                                                   << plan.front().toStdString();
    }
}

}  // namespace
