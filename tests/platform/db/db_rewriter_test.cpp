// The rewriter against reference files: rewriter/<case>.sql is the Oracle text,
// rewriter/<case>.expected the SQLite text. DB_REWRITER_UPDATE=1 rewrites the references.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "db/db.h"
#include "rewriter.h"

namespace {

using db::sqlite::rewriteStatement;

const QStringList kParameterless = {QStringLiteral("VORKA.PKG_VORKA.GET_EMPRESA")};

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(DbRewriter, MatchesReferenceFiles) {
    const QDir dir(QStringLiteral(DB_REWRITER_CASES));
    const QStringList inputs = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(inputs.isEmpty()) << qPrintable(dir.path());
    const bool update = qEnvironmentVariableIntValue("DB_REWRITER_UPDATE") == 1;
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QString actual = rewriteStatement(readFile(dir.filePath(input)), kParameterless).sql;
        const QString expectedPath = dir.filePath(input.chopped(4) + QStringLiteral(".expected"));
        if (update) {
            QFile out(expectedPath);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(actual.toUtf8());
            continue;
        }
        EXPECT_EQ(actual.toStdString(), readFile(expectedPath).toStdString());
    }
}

TEST(DbRewriter, RecordsParametersNamesAndDates) {
    const auto facts =
        rewriteStatement(
            QStringLiteral(
                "select SYSDATE \"Data\", :data_inicial P_DATA_INICIAL, "
                "TO_DATE('01/02/2026','DD/MM/YYYY') d2, DATE '2026-01-01', c.x \"Código\", "
                ":1 from t c where :Data_Inicial is not null"),
            kParameterless)
            .facts;
    EXPECT_EQ(facts.parameters, (QStringList{"DATA_INICIAL", "1"}));
    EXPECT_TRUE(facts.quotedNames.contains(QStringLiteral("Data")));
    EXPECT_TRUE(facts.quotedNames.contains(QStringLiteral("Código")));
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("DATA"), QStringLiteral("-")), QString());
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("P_DATA_INICIAL")),
              QStringLiteral("DATA_INICIAL"));
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("D2"), QStringLiteral("-")), QString());
    EXPECT_EQ(facts.dateColumns.value(QStringLiteral("DATE'2026-01-01'"), QStringLiteral("-")),
              QString());
    EXPECT_FALSE(facts.dateColumns.contains(QStringLiteral("CÓDIGO")));
}

TEST(DbRewriter, RejectsDateLiteralsThatDoNotMatchTheirFormat) {
    for (const char* sql : {"select TO_DATE('31/02/2026','DD/MM/YYYY') from dual",
                            "select TO_DATE('2026-03-05','DD/MM/YYYY') from dual",
                            "select DATE '05/03/2026' from dual"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(rewriteStatement(QString::fromUtf8(sql), kParameterless), db::Error);
    }
}

}  // namespace
