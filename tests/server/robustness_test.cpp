// Bad statements, odd bound values and damaged server directories give clear errors, never a
// crash, and a failing statement leaves the data as it was.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "freight_fixture.h"
#include "server/admin.h"

namespace servertest {
namespace {

using ServerRobustness = FreightDataTest;
// The statement cases run on both servers; a server directory is the embedded server's alone.
using ServerStatementRobustness = OnBothServers<FreightDataTest>;

TEST_P(ServerStatementRobustness, BadStatementsRaiseTheServersMessage) {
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

TEST_P(ServerStatementRobustness, OddBoundValuesAreData) {
    const qint64 entities = count("VORKA_VEN.ENTIDADE");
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
    EXPECT_EQ(count("VORKA_VEN.ENTIDADE"), entities);
    EXPECT_THROW(open({"SELECT * FROM DUAL WHERE :A = 1"}, {{"B", 1}}), db::Error);  // unknown name
}

TEST_P(ServerStatementRobustness, FailingStatementLeavesDataAsItWas) {
    const qint64 before = count("VORKA_VEN.ENTIDADE");
    // The second row violates the unique public code after the first was inserted (data is
    // loaded by the administrator; logins may not write the master tables at all).
    const QString message = errorMessageOf([&] {
        administratorExec(
            "INSERT INTO VORKA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) "
            "SELECT ID_ENTIDADE + 1000, 9000 + 0 * ID_ENTIDADE, NOME FROM VORKA_VEN.ENTIDADE");
    });
    EXPECT_TRUE(message.startsWith(QLatin1String("ORA-00001"))) << qPrintable(message);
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

SERVERTEST_ON_BOTH_SERVERS(ServerStatementRobustness);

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

    // A directory that is no server is refused, and stays empty.
    const QString fresh = directory() + QStringLiteral("/fresh");
    QDir().mkpath(fresh);
    EXPECT_TRUE(connectTo(fresh).contains(QStringLiteral("ORA-12154")));
    EXPECT_TRUE(QDir(fresh).isEmpty());

    // A damaged schema file is reported, never replaced.
    const QString damaged = directory() + QStringLiteral("/damaged");
    QDir().mkpath(damaged);
    for (const QString& name : QDir(directory()).entryList({QStringLiteral("*.db")}))
        QFile::copy(directory() + QLatin1Char('/') + name, damaged + QLatin1Char('/') + name);
    QFile file(damaged + QStringLiteral("/vorka_pec.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, '\x5a'));
    file.close();
    const QString message = connectTo(damaged);
    EXPECT_TRUE(message.contains(QStringLiteral("not a database"))) << message.toStdString();
    EXPECT_EQ(QFileInfo(file).size(), 8192);
}

// Provisioning creates the directory for its owner alone, the schema files and the journals
// SQLite writes beside them readable by their owner only.
TEST_F(ServerRobustness, ServerFilesAreReadableByTheirOwnerOnly) {
    const QString created = directory() + QStringLiteral("/new/server");
    server::provisionServer(created, {kUser, kPassword, kRolePassword}, server::HashCost::lowest());
    db::Session& session = db::Session::defaultSession();
    const db::Handle handle = session.openAdministrator(created);
    db::Database other(QStringLiteral("Owner_Only"));
    other.attach(handle);
    db::Query query;
    query.setDatabaseName(QStringLiteral("Owner_Only"));
    query.setSql({QStringLiteral("DELETE VORKA.MENSAGEM_ERRO WHERE CHAVE = 'ORA-01476'")});
    query.execSQL();  // a write, so the write-ahead log and its index exist now
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                       : 0xFFFF;
    };
    EXPECT_EQ(modeOf(created), 0700u);
    const QStringList files = QDir(created).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.contains(QStringLiteral("vorka.db-wal"))) << files.join(' ').toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("vorka_pec.db")));
    for (const QString& name : files)
        EXPECT_EQ(modeOf(created + QLatin1Char('/') + name), 0600u) << name.toStdString();
    other.detach();
    session.close(handle);
}

}  // namespace
}  // namespace servertest
