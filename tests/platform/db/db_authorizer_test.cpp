// Only the Oracle dialect reaches SQLite: every raw SQLite feature a user can name through the
// engine is refused with ORA-01031 and changes nothing, while what the dialect and the server
// need keeps working.
#include <gtest/gtest.h>

#include <QDir>

#include "test_server.h"

namespace {

using dbtest::errorOf;

// Everything a refused statement could have changed: the files of both directories, the rows
// and the schema objects of every schema.
QStringList stateOf(dbtest::ScratchServer& server, const QString& elsewhere) {
    QStringList state;
    for (const QString& dir : {server.directory(), elsewhere})
        state << QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const char* sql : {"select codigo_empresa, razao_social from app.empresa order by 1",
                            "select id, nome from app.movimento order by 1",
                            "select type, name, sql from app.sqlite_master order by name",
                            "select type, name, sql from fis.sqlite_master order by name",
                            "select type, name, sql from temp.sqlite_master order by name"})
        state << server.rows(QString::fromUtf8(sql));
    return state;
}

TEST(DbAuthorizer, RawSqliteFeaturesAreRefusedAndChangeNothing) {
    dbtest::ScratchServer server;
    QTemporaryDir elsewhere;
    server.exec(
        QStringLiteral("insert into app.empresa (codigo_empresa, razao_social) "
                       "values (1, 'Frigorífico')"));
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("x.db"));
    const struct {
        const char* kind;
        QString sql;
    } cases[] = {
        // A tokenizer pointer chosen in SQL text crashed the process; one argument leaked an
        // address.
        {"tokenizer pointer",
         QStringLiteral("SELECT fts3_tokenizer('simple', x'4141414141414141') AS F FROM DUAL")},
        {"tokenizer address", QStringLiteral("SELECT fts3_tokenizer('simple') AS F FROM DUAL")},
        {"virtual table",
         QStringLiteral("CREATE VIRTUAL TABLE temp.t USING fts3(tokenize=simple)")},
        {"copy of the logins elsewhere", QStringLiteral("VACUUM APP INTO '%1'").arg(outside)},
        {"vacuum", QStringLiteral("VACUUM")},
        {"attach a file anywhere", QStringLiteral("ATTACH DATABASE '%1' AS x").arg(outside)},
        {"detach a schema", QStringLiteral("DETACH DATABASE APP")},
        {"writable schema", QStringLiteral("PRAGMA writable_schema = ON")},
        {"pragma on a schema", QStringLiteral("PRAGMA APP.user_version = 7")},
        {"catalogue update", QStringLiteral("UPDATE APP.sqlite_master SET sql = 'x'")},
        {"pragma table", QStringLiteral("SELECT * FROM pragma_table_info('EMPRESA')")},
        {"page statistics", QStringLiteral("SELECT * FROM dbstat")},
        {"json table", QStringLiteral("SELECT * FROM json_each('[1]')")},
        {"statistics", QStringLiteral("ANALYZE")},
        {"schema file table", QStringLiteral("CREATE TABLE APP.NOVA (A NUMBER)")},
        {"schema file index",
         QStringLiteral("CREATE INDEX APP.IX_RAZAO ON EMPRESA (RAZAO_SOCIAL)")},
        {"schema file view", QStringLiteral("CREATE VIEW APP.V AS SELECT 1 X FROM DUAL")},
        {"drop a server table", QStringLiteral("DROP TABLE APP.EMPRESA")},
        {"alter a server table", QStringLiteral("ALTER TABLE APP.EMPRESA ADD COLUMN Y NUMBER")},
        {"table in the scratch database", QStringLiteral("CREATE TABLE NOVA (A NUMBER)")},
        {"trigger",
         QStringLiteral("CREATE TEMP TRIGGER T_APAGA AFTER INSERT ON APP.MOVIMENTO BEGIN "
                        "DELETE FROM APP.EMPRESA; END")},
        {"extension", QStringLiteral("SELECT load_extension('libx') FROM DUAL")},
        {"huge value", QStringLiteral("SELECT length(zeroblob(1000000000)) FROM DUAL")},
        {"library version", QStringLiteral("SELECT sqlite_version() FROM DUAL")},
        {"date function of SQLite", QStringLiteral("SELECT datetime('now') FROM DUAL")},
        {"refused step of a block",
         QStringLiteral("BEGIN DELETE APP.EMPRESA; PRAGMA writable_schema = ON; END;")},
        {"refused statement after a delete",
         QStringLiteral("DELETE FROM APP.EMPRESA; ATTACH DATABASE '%1' AS y").arg(outside)},
    };
    const QStringList before = stateOf(server, elsewhere.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(errorOf([&] { server.exec(c.sql); }).toStdString(),
                  "ORA-01031: insufficient privileges");
        EXPECT_EQ(stateOf(server, elsewhere.path()), before);
    }
}

TEST(DbAuthorizer, WhatTheDialectAndTheServerNeedStillRuns) {
    dbtest::ScratchServer server;
    // The engine's own ATTACH and schema creation ran at connection; procedures write through
    // the server's trusted code; package functions read.
    server.exec(QStringLiteral("BEGIN APP.PKG.SET_EMPRESA(3); APP.PKG.INSERE(7); END;"));
    EXPECT_EQ(server.rows(QStringLiteral("SELECT APP.PKG.GET_EMPRESA, APP.PKG.DOBRO(ID), "
                                         "COUNT(*) OVER () FROM APP.MOVIMENTO")),
              QStringList{"3|14|1"});
    // A session's own objects live in its temporary database.
    server.exec(QStringLiteral("CREATE TEMP TABLE T_SESSAO (N NUMBER, S VARCHAR2(10))"));
    server.exec(QStringLiteral("CREATE INDEX IX_SESSAO ON T_SESSAO (N)"));
    server.exec(QStringLiteral("INSERT INTO T_SESSAO VALUES (2, 'b'), (1, 'a')"));
    EXPECT_EQ(server.rows(QStringLiteral(
                  "SELECT ROW_NUMBER() OVER (ORDER BY N), UPPER(S), ROUND(N / 3, 2), "
                  "SUBSTR(TRIM(S), 0, 1), NVL(NULL, ABS(-N)), COALESCE(NULL, LENGTH(S)) "
                  "FROM T_SESSAO WHERE S LIKE '%' ORDER BY N")),
              (QStringList{"1|A|0.33|a|1|1", "2|B|0.67|b|2|1"}));
    server.exec(QStringLiteral("DROP TABLE T_SESSAO"));
    EXPECT_NO_THROW(server.exec(QStringLiteral("SET ROLE APP_ROLE IDENTIFIED BY s3cret")));
    // Refusals leave the connection usable and a new connection opens as before.
    EXPECT_THROW(server.exec(QStringLiteral("PRAGMA writable_schema = ON")), db::Error);
    server.database().close();
    EXPECT_EQ(server.rows(QStringLiteral("SELECT COUNT(*) FROM APP.MOVIMENTO")), QStringList{"1"});
}

}  // namespace
