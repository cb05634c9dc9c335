// Statements of the session hand-over, the after-connect sequence and the query helpers.
#include <QDateTime>

#include "freight_fixture.h"
#include "server/admin.h"
#include "server/server_files.h"

namespace servertest {
namespace {

// The tests rely on companies and entities already being loaded, such as company 2 and entity 72.
// server() is virtual, so the inherited SetUp already sees which server the parameter asks for.
class ServerSessionStatements : public OnBothServers<FreightDataTest> {};

TEST_P(ServerSessionStatements, HandOverRowsAreReadInOrderAndDeleted) {
    // The third column is the sort key and differs from the insertion order, so rows returned as
    // they were inserted would fail the check. Five rows match the pattern and three must survive
    // the delete.
    const QVariant handOver[][3] = {
        {"*BDE*LANGUAGE", "2", 5},
        {"*BDE*USER NAME", "OPERADOR", 1},
        {"*BDE*language", "3", 3},            // small letters after the prefix: read
        {"*BDE*A*BDE*B", "x", 4},             // prefix repeated inside
        {"*BDE*SERVER NAME", QVariant(), 2},  // NULL value
        {"X*BDE*LATE", "no", 6},              // prefix not at the start
        {"BDEPLAIN", "no", 7},                // no asterisks
        {"*bde*LOWER", "no", 8},              // prefix in small letters
    };
    for (const auto& row : handOver)
        insert("vorka.vorka_session", {{"name", row[0]}, {"c_value", row[1]}, {"n_value", row[2]}});

    // In LIKE the asterisk is an ordinary character and only the percent sign is a wildcard. The
    // match depends on case: "*BDE*language" fits, "*bde*LOWER" does not.
    auto read =
        open({"select * from vorka.vorka_session where name like '*BDE*%' order by n_value"});
    QStringList names;
    // rows() keys its maps by names in capitals, so NAME is found although the table was written
    // in small letters.
    for (const auto& row : rows(*read)) names << row["NAME"].toString();
    EXPECT_EQ(names, (QStringList{"*BDE*USER NAME", "*BDE*SERVER NAME", "*BDE*language",
                                  "*BDE*A*BDE*B", "*BDE*LANGUAGE"}));

    db::Query remove;
    // The alias was registered as "Data_Base"; finding it in small letters shows that the lookup
    // ignores case.
    remove.setDatabaseName(QStringLiteral("data_base"));
    // The Oracle form of DELETE without FROM must be accepted on both servers.
    remove.setSql({"delete vorka.vorka_session where name like '*BDE*%'"});
    remove.execSQL();
    auto left = open({"select name from vorka.vorka_session order by name"});
    names.clear();
    for (const auto& row : rows(*left)) names << row["NAME"].toString();
    EXPECT_EQ(names, (QStringList{"*bde*LOWER", "BDEPLAIN", "X*BDE*LATE"}));
}

TEST_P(ServerSessionStatements, AfterConnectSequenceSetsRoleLanguageAndCompany) {
    // SetUp has already connected, so the connection is closed first; the new parameters and the
    // hook take effect at the open below.
    database().close();
    database().setParams(db::ParamList(connectionParams(kUser, kPassword).lines() +
                                       QStringList{QStringLiteral("DEFAULT COMPANY=7")}));
    // Runs as part of open(). The role comes first, before the calls into the VORKA packages, and
    // one query object is reused by replacing its text.
    database().afterConnect = [](db::Database& db) {
        db::Query query;
        query.setDatabaseName(db.alias());
        query.setSql({QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password")});
        query.paramByName(QStringLiteral("password")).setAsString(kRolePassword);
        query.execSQL();
        query.setSql({"BEGIN VORKA.SET_NLS_PARAMETERS; END;"});
        query.execSQL();
        query.setSql({"BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;"});
        query.paramByName(QStringLiteral("empresa")).setAsFloat(7);
        query.execSQL();
    };
    database().open();
    EXPECT_EQ(scalar("select VORKA.PKG_VORKA.Get_Empresa EMPRESA from dual").toInt(), 7);
}

TEST_P(ServerSessionStatements, WrongRolePasswordIsRefusedWithoutShowingIt) {
    const QString wrong = QStringLiteral("SEGREDOERRADO123");
    try {
        // Here the password is written into the statement as a bare word, the other form that SET
        // ROLE accepts beside a bound parameter.
        exec(QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY ") + wrong);
        FAIL() << "SET ROLE accepted a wrong password";
    } catch (const db::Error& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("ORA-01979"))) << error.what();
        // The statement text holds the password, so an error that quoted the statement would
        // reveal it.
        EXPECT_FALSE(error.message().contains(wrong));
    }
    // The right password does not help for another role name.
    EXPECT_THROW(exec(QStringLiteral("SET ROLE OUTRO_PAPEL IDENTIFIED BY ") + kRolePassword),
                 db::Error);
    // The refused attempts must leave the connection usable, so the correct statement still works
    // after them.
    EXPECT_NO_THROW(exec(QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY ") + kRolePassword));
}

// The role password is a bound value: any character works, and text after it is part of the
// password, never SQL.
TEST_P(ServerSessionStatements, RolePasswordIsBoundSoAnyCharacterWorksAndNoSuffix) {
    // Spaces, quotes, a semicolon, a line break, a comment mark and letters outside ASCII would
    // each change or break the statement if the password were pasted into it.
    const QString passwords[] = {
        QStringLiteral("com espaços"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("a;b; SET ROLE X"),
        QStringLiteral("linha\nquebrada"),
        QStringLiteral("-- x"),
        QStringLiteral("ção€"),
    };
    const QString statement = QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :senha");
    // Gives an empty string when the role is accepted, so comparing with QString() checks for
    // success.
    auto refusal = [&](const QVariant& value) {
        return errorMessageOf([&] { exec(statement, {{"senha", value}}); });
    };
    for (const QString& password : passwords) {
        SCOPED_TRACE(password.toStdString());
        setRolePassword(password);
        EXPECT_EQ(refusal(password), QString());
        // The stored password followed by a comment must be refused as a whole. If the suffix were
        // read as SQL, the rest would match and the role would be granted.
        const QString suffixed = refusal(password + QStringLiteral(" -- x"));
        EXPECT_TRUE(suffixed.startsWith(QStringLiteral("ORA-01979"))) << suffixed.toStdString();
        EXPECT_FALSE(suffixed.contains(password));
    }
    // A missing value is a refused password, not a syntax error.
    EXPECT_TRUE(refusal(QString()).startsWith(QStringLiteral("ORA-01979")));
    // Both forms of a missing value end as NULL, but bind() reaches it by different branches: a
    // null string by the default one, an untyped QVariant by the first.
    EXPECT_TRUE(refusal(QVariant()).startsWith(QStringLiteral("ORA-01979")));
}

TEST_P(ServerSessionStatements, CurrentCompanyFollowsSetEmpresa) {
    const QString read = QStringLiteral("select VORKA.PKG_VORKA.Get_Empresa EMPRESA from dual");
    // SetUp sets no company, so a new session starts with NULL and not with 0.
    EXPECT_TRUE(scalar(read).isNull());  // EmpresaAtual reads 0 from this
    // The value 2.0 is a double, so bind() sends the company code as a float.
    exec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    EXPECT_EQ(scalar(read).toInt(), 2);
    // Usable in conditions, without parentheses.
    EXPECT_EQ(scalar("SELECT RAZAO_SOCIAL FROM VORKA_FIS.EMPRESA WHERE CODIGO_EMPRESA = "
                     "VORKA.PKG_VORKA.GET_EMPRESA")
                  .toString(),
              QStringLiteral("Frigorífico Beta S.A."));
}

TEST_P(ServerSessionStatements, CompanyNameByCode) {
    const QString sql = QStringLiteral(
        "select RAZAO_SOCIAL NOME from VORKA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
    EXPECT_EQ(scalar(sql, {{"empresa", 1.0}}).toString(), QStringLiteral("Frigorífico Alfa Ltda"));
    // Company 9 does not exist; scalar() turns the missing row into an invalid QVariant, which
    // counts as null.
    EXPECT_TRUE(scalar(sql, {{"empresa", 9.0}}).isNull());
}

TEST_P(ServerSessionStatements, CompanyLogoOfTheCurrentCompany) {
    // 66 bytes: the two letters and 64 filler bytes. It need not be a real picture, as only the
    // bytes are compared.
    const QByteArray bitmap = QByteArray("BM") + QByteArray(64, '\x7f');
    writeBlob("VORKA_FIS.EMPRESA", "LOGOTIPO", "CODIGO_EMPRESA", 1, bitmap);
    const QStringList logo = {"SELECT LOGOTIPO FROM VORKA_FIS.EMPRESA",
                              " WHERE CODIGO_EMPRESA = VORKA.PKG_VORKA.GET_EMPRESA"};

    // GET_EMPRESA is still NULL, and a comparison with NULL is not true for any row, so the result
    // is empty.
    EXPECT_TRUE(open(logo)->eof());  // no current company yet
    exec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;", {{"empresa", 1.0}});
    auto withLogo = open(logo);
    ASSERT_FALSE(withLogo->eof());
    EXPECT_EQ(withLogo->field(0).kind(), db::FieldKind::Blob);
    EXPECT_EQ(withLogo->field(0).asBytes(), bitmap);
    exec("BEGIN VORKA.PKG_VORKA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    auto withoutLogo = open(logo);
    // Company 2 has a row but no logo, which must show as a NULL field and not as the missing row
    // seen before a company was set.
    ASSERT_FALSE(withoutLogo->eof());
    EXPECT_TRUE(withoutLogo->field(0).isNull());
}

TEST_P(ServerSessionStatements, SingleValueByKeyBoundAsText) {
    const QString sql =
        QStringLiteral("SELECT NOME FROM VORKA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :1");
    // The parameter is named "1" and the code is sent as the text "72", so the server must match
    // it with the key column's type.
    EXPECT_EQ(scalar(sql, {{"1", QStringLiteral("72")}}).toString(),
              QStringLiteral("Expresso Pantaneiro ME"));
    EXPECT_TRUE(open({sql}, {{"1", QStringLiteral("123")}})->eof());
    // The second line adds a condition to the statement. Entity 72 exists, but its name starts
    // with E, so nothing is left.
    EXPECT_TRUE(open({sql, "AND (NOME LIKE 'T%')"}, {{"1", QStringLiteral("72")}})->eof());
}

TEST_P(ServerSessionStatements, ServerClockIsADateNamedData) {
    auto query = open({"SELECT SYSDATE \"Data\" FROM DUAL"});
    ASSERT_FALSE(query->eof());
    // The quoted alias must keep its mixed case; an unquoted one would be folded by the server.
    EXPECT_EQ(query->field(0).name(), QStringLiteral("Data"));
    EXPECT_EQ(query->field(0).kind(), db::FieldKind::DateTime);
    const QDateTime server = query->fieldByName(QStringLiteral("Data")).asDateTime();
    // A minute of tolerance in either direction allows for a slow run, yet a shift of a whole hour
    // between time zones would still fail.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 60);
}

// Runs the suite once per server; without an instantiation the TEST_P bodies above would not run.
SERVERTEST_ON_BOTH_SERVERS(ServerSessionStatements);

}  // namespace
}  // namespace servertest
