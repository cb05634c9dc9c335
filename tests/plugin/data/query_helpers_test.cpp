// The query helpers on the host's connection.
#include "data/query_helpers.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "data/DataModule_Library.h"
#include "host/exports.h"
#include "plugin_fixture.h"

namespace {

// Encodes a 4 by 3 red image as BMP in memory. The uneven sides let the logo test recognise this
// very picture by its size after decoding. Should the writer fail, the EXPECT reports it here.
QByteArray bmpBytes() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes;
}

// Starts each test with two companies: 3, whose name mixes accented and plain letters, and 5.
// Neither has a logo until setLogo gives one to company 3, the company that EmpresaAtual reports
// on the host's connection. The rows go in before DBSync hands that connection to the library.
class DataQueryHelpers : public plugin_test::LoadedLibrary {
protected:
    DataQueryHelpers() {
        server.raw("DELETE FROM VORKA_FIS.EMPRESA");
        server.raw(
            "INSERT INTO VORKA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
            "(3, 'Frigorífico São João ltda - açougue'), (5, 'Sem logo')");
        DBSync(0, server.hostHandle(), 0);
    }

    void setLogo(const QByteArray& bytes) {
        server.raw("UPDATE VORKA_FIS.EMPRESA SET LOGOTIPO = ?1 WHERE CODIGO_EMPRESA = 3", bytes);
    }
};

TEST_F(DataQueryHelpers, NomeEmpresaCapitalisesPlainLettersOnly) {
    // Letters outside a to z stay as they are, so "São" becomes "SãO" and "açougue" becomes
    // "AçOUGUE". A code without a row gives an empty string, not an error.
    EXPECT_EQ(NomeEmpresa(3), "FRIGORíFICO SãO JOãO LTDA - AçOUGUE");
    EXPECT_EQ(NomeEmpresa(99), "");
}

TEST_F(DataQueryHelpers, NomeEmpresaOfZeroOrLessAsksNothing) {
    // A database that cannot connect proves that no query runs.
    db::Database& database = DataModule_Library->Database1;
    // The parameters of a connected database cannot be changed, so it is closed first.
    database.close();
    database.setParams(db::ParamList(QStringList{"SERVER NAME=/nonexistent/server"}));
    for (double code : {0.0, -1.0, -0.5}) EXPECT_EQ(NomeEmpresa(code), "<Todas>");
    EXPECT_FALSE(database.connected());
    // The counter-check: code 3 does need the query and throws on the same broken connection, so
    // the answers in the loop came without one.
    EXPECT_THROW(NomeEmpresa(3), std::exception);
}

TEST_F(DataQueryHelpers, BuscaValorBindsTheKeyAsText) {
    server.raw("DELETE FROM VORKA_VEN.ENTIDADE");
    server.raw(
        "INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES "
        "(1, 123, 'Transportadora Boi Gordo')");
    // The arguments are table, result column, key column, extra condition and key. A missing key
    // and a condition that excludes the row (its ID_ENTIDADE is 1, not 2) both give a null
    // variant.
    EXPECT_EQ(BuscaValor("VORKA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", 123),
              QVariant("Transportadora Boi Gordo"));
    EXPECT_TRUE(BuscaValor("VORKA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", 124).isNull());
    EXPECT_TRUE(BuscaValor("VORKA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "ID_ENTIDADE = 2", 123)
                    .isNull());

    // The key column compared as text shows the exact text bound.
    const std::pair<QVariant, QString> keys[] = {
        {QVariant(123), "123"},   {QVariant(123.0), "123"}, {QVariant(1.5), "1,5"},
        {QVariant("abc"), "abc"}, {QVariant(), ""},
    };
    // The expected text stands as a literal where the key column goes, so 'hit' comes back only if
    // the bound text equals it: 1.5 must arrive as '1,5'. For the null key that side becomes the
    // word 'null', which must not match.
    for (const auto& [key, text] : keys) {
        const QString literal = text.isEmpty() ? "NULL" : "'" + text + "'";
        EXPECT_EQ(BuscaValor("DUAL", "'hit'", "NVL(" + literal + ", 'null')", "", key).toString(),
                  text.isEmpty() ? "" : "hit")
            << text.toStdString();
    }
}

TEST_F(DataQueryHelpers, LogotipoEmpresaGivesBitmapsOnly) {
    setLogo(bmpBytes());
    const std::optional<QImage> logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));

    setLogo(QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFD9"));  // JPEG
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    // Carries the bitmap signature "BM" but cannot be decoded, so the signature alone is not
    // enough for a logo.
    setLogo(QByteArray("BM but not a bitmap"));
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    server.raw("UPDATE VORKA_FIS.EMPRESA SET LOGOTIPO = NULL");
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    server.hostExec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:e); END;", {{"e", 99}});  // no row
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_F(DataQueryHelpers, LogotipoEmpresaSwallowsFailures) {
    db::Database& database = DataModule_Library->Database1;
    database.close();
    database.setParams(db::ParamList(QStringList{"SERVER NAME=/nonexistent/server"}));
    // NomeEmpresa(3) throws on this same unreachable server; here the failure becomes an empty
    // result, without a message box.
    EXPECT_FALSE(LogotipoEmpresa().has_value());
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(DataQueryHelpers, EmpresaAtualIsAThirtyTwoBitIntegerZeroWhenNull) {
    const QVariant company = EmpresaAtual();
    // The type is checked apart from the value, because a variant holding the double 3.0 would
    // also give 3 from toInt.
    EXPECT_EQ(company.typeId(), QMetaType::Int);
    EXPECT_EQ(company.toInt(), 3);
    plugin_test::Server fresh(0);  // a host connection without a current company
    DataModule_Library->Database1.close();
    DataModule_Library->Database1.attach(fresh.hostHandle());
    EXPECT_EQ(EmpresaAtual(), QVariant(qint32(0)));
    DataModule_Library->Database1.close();  // before that connection goes
}

TEST_F(DataQueryHelpers, DataHoraServidorIsTheServersClockInDays) {
    // The server's clock set hours apart from this computer's: only a read of the server's
    // clock gives this value.
    const qint64 offset = 7 * 3600 + 13 * 60;
    server.setClockOffset(offset);
    const double expected = db::toDayCount(QDateTime::currentDateTime().addSecs(offset));
    // The tolerance is five seconds written as a fraction of a day, for the time that passes
    // between taking the expected value and asking the server.
    EXPECT_NEAR(DataHoraServidor(), expected, 5.0 / 86400);
}

}  // namespace
