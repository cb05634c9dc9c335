// Bad statements, odd bound values and damaged server directories give clear errors, never a
// crash, and a failing statement leaves the data as it was.
#include <QDir>
#include <QFile>

#include "freight_fixture.h"

namespace servertest {
namespace {

using ServerRobustness = FreightDataTest;

TEST_F(ServerRobustness, BadStatementsRaiseTheServersMessage) {
    const char* statements[] = {
        "SELEKT * FROM DUAL",
        "SELECT * FROM VORKA_PEC.NAO_EXISTE",
        "SELECT COLUNA_INEXISTENTE FROM VORKA_FIS.EMPRESA",
        "SELECT 'unterminated FROM DUAL",
        "SELECT (1 FROM DUAL",
        "BEGIN VORKA.SET_NLS_PARAMETERS; ",
        "",
        "/* only a comment */",
        "SELECT * FROM DUAL WHERE X = :",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        try {
            auto query = open({QString::fromUtf8(sql)});
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST_F(ServerRobustness, OddBoundValuesAreData) {
    const QString injection = QStringLiteral("0) OR 1=1; DELETE FROM VORKA_VEN.ENTIDADE; --");
    const QVariant values[] = {injection,
                               QString(100000, QLatin1Char('9')),
                               QStringLiteral("'"),
                               QStringLiteral("ação"),
                               -1.0e300,
                               QVariant()};
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().left(40).toStdString());
        Binds params = marchParams();
        params[0].second = value;
        params[1].second = value;
        try {
            auto query = open(statement("q_relatorio.sql"), params);
            EXPECT_TRUE(rows(*query).empty());
        } catch (const db::Error& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
    EXPECT_EQ(count("VORKA_VEN.ENTIDADE"), 5);
    EXPECT_THROW(open({"SELECT * FROM DUAL WHERE :A = 1"}, {{"B", 1}}), db::Error);  // unknown name
}

TEST_F(ServerRobustness, FailingStatementLeavesDataAsItWas) {
    const qint64 before = count("VORKA_VEN.ENTIDADE");
    // The second row violates the unique public code after the first was inserted.
    EXPECT_THROW(
        exec("INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) "
             "SELECT ID_ENTIDADE + 1000, 9000 + 0 * ID_ENTIDADE, NOME FROM VORKA_VEN.ENTIDADE"),
        db::Error);
    EXPECT_EQ(count("VORKA_VEN.ENTIDADE"), before);

    // A block whose second step fails undoes its first.
    const qint64 sessionRows = count("vorka.vorka_session");
    EXPECT_THROW(exec("BEGIN INSERT INTO vorka.vorka_session (name, c_value, n_value) VALUES "
                      "('*BDE*X', 'y', 1); "
                      "VORKA.PKG_VORKA.SET_EMPRESA('não é número'); END;"),
                 db::Error);
    EXPECT_EQ(count("vorka.vorka_session"), sessionRows);
    // The connection still works.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM VORKA_FIS.EMPRESA").toInt(), 2);
}

TEST_F(ServerRobustness, MissingOrDamagedServerDirectory) {
    auto connectTo = [&](const QString& dir) {
        db::Database other(QStringLiteral("Broken_Server"));
        other.setParams(db::ParamList({QStringLiteral("SERVER NAME=") + dir,
                                       QStringLiteral("USER NAME=") + kUser,
                                       QStringLiteral("PASSWORD=") + kPassword}));
        try {
            other.open();
            other.close();
            return QString();
        } catch (const db::Error& error) {
            return error.message();
        }
    };
    EXPECT_FALSE(connectTo(directory() + QStringLiteral("/no/such/parent/server")).isEmpty());

    // A fresh directory has schemas but no login.
    const QString fresh = directory() + QStringLiteral("/fresh");
    EXPECT_TRUE(connectTo(fresh).contains(QStringLiteral("ORA-01017")));
    EXPECT_TRUE(QFile::exists(fresh + QStringLiteral("/vorka_pec.db")));

    const QString damaged = directory() + QStringLiteral("/damaged");
    QDir().mkpath(damaged);
    QFile file(damaged + QStringLiteral("/vorka_pec.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    const QString message = connectTo(damaged);
    EXPECT_TRUE(message.contains(QStringLiteral("not a database"))) << message.toStdString();
}

}  // namespace
}  // namespace servertest
