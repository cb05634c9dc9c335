/*
 * Gives a test a fresh server and the ways to reach it. SetUp provisions an embedded directory or
 * a PostgreSQL database, connects as the test user under the alias "Data_Base" and enables the
 * role. Queries under test go through that connection, while data is mostly loaded through an
 * administrator session or, on PostgreSQL, an owner connection; both are opened on first use.
 * TearDown closes what was opened, so the helpers may be called only between the two.
 */
#include "server_fixture.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFile>

#include "pg_cluster.h"
#include "server/admin.h"
#include "server/postgres_admin.h"
#include "server/server_files.h"

namespace servertest {

// Picks the parameter setter by the QVariant's type, so the C++ literal in a test decides how a
// value is sent: 1 goes as an integer, 1.0 as a float and "1" as text.
void bind(db::Query& query, const Binds& binds) {
    for (const auto& [name, value] : binds) {
        db::Param& param = query.paramByName(name);
        switch (value.typeId()) {
            // A default-constructed QVariant has no type and one made from nullptr has its own;
            // both are bound as NULL.
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
                param.clear();
                break;
            case QMetaType::QDate:
                // A plain date is sent as its first moment in local time, since the parameter
                // takes a date with time.
                param.setAsDateTime(value.toDate().startOfDay());
                break;
            case QMetaType::QDateTime:
                param.setAsDateTime(value.toDateTime());
                break;
            case QMetaType::Double:
                param.setAsFloat(value.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                param.setAsInteger(value.toLongLong());
                break;
            default:
                // Reached by strings and by types not listed above. A null QString is bound as
                // NULL, while an empty but non-null one is sent as text.
                if (value.isNull())
                    param.clear();
                else
                    param.setAsString(value.toString());
        }
    }
}

void enableRole(const QString& alias) {
    db::Query query;
    query.setDatabaseName(alias);
    query.setSql({QStringLiteral("SET ROLE VORKA_USER IDENTIFIED BY :password")});
    // Bound as a parameter, not pasted into the statement, so the password needs no quoting.
    query.paramByName(QStringLiteral("password")).setAsString(QString::fromLatin1(kRolePassword));
    query.execSQL();
}

// GoogleTest appends this to the test name, as in CompanyNameByCode/Embedded. It must be unique
// per parameter and hold only letters, digits and underscores.
std::string serverLabel(const ::testing::TestParamInfo<Server>& info) {
    return info.param == Server::Embedded ? "Embedded" : "Postgres";
}

void ServerTest::SetUp() {
    // If this fails, GoogleTest skips the test body but still runs TearDown, which is why TearDown
    // checks database_ before using it.
    ASSERT_TRUE(dir_.isValid());
    if (server() == Server::Postgres) {
        auto& cluster = testsupport::PgCluster::shared();
        // The cluster is shared by the tests of the process, but a test gets a database of its
        // own, so rows do not leak from one test to another.
        postgresDatabase_ = cluster.createDatabase(QStringLiteral("st"));
        server::postgres::initDatabase(cluster.uri(postgresDatabase_),
                                       {kUser, kPassword, kRolePassword});
    } else {
        server::provisionServer(dir_.path(), {kUser, kPassword, kRolePassword},
                                server::HashCost::lowest());  // cheap logins; thrown away after
    }
    database_ = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
    // The server must be provisioned before this point, as the login used here is created by that
    // step.
    database_->setParams(connectionParams(kUser, kPassword));
    database_->open();
    enableRole(database_->alias());
}

// The administrator database is destroyed before its handle is closed, because it is attached to
// that handle. The temporary directory goes last, with the fixture object itself.
void ServerTest::TearDown() {
    if (database_) database_->close();
    database_.reset();
    administrator_.reset();
    // Zero means that no administrator session was opened, which is the case in tests that never
    // load data through it.
    if (administratorHandle_ != 0) db::Session::defaultSession().close(administratorHandle_);
    administratorHandle_ = 0;
    owner_.reset();
}

db::Database& ServerTest::administrator() {
    if (!administrator_) {
        const QString server = this->server() == Server::Postgres
                                   ? testsupport::PgCluster::shared().uri(postgresDatabase_)
                                   : dir_.path();
        // The handle is kept in a member because the database object is only attached to it;
        // TearDown closes the session.
        administratorHandle_ = db::Session::defaultSession().openAdministrator(server);
        administrator_ = std::make_unique<db::Database>(QStringLiteral("Data_Base_Administrator"));
        administrator_->attach(administratorHandle_);
    }
    return *administrator_;
}

void ServerTest::administratorExec(const QString& sql, const Binds& binds) {
    db::Query query;
    // Asking for the alias through administrator() opens the session on the first call, so callers
    // need no setup.
    query.setDatabaseName(administrator().alias());
    query.setSql({sql});
    bind(query, binds);
    query.execSQL();
}

QVariant ServerTest::administratorScalar(const QString& sql) {
    db::Query query;
    query.setDatabaseName(administrator().alias());
    query.setSql({sql});
    query.open();
    // No row gives an invalid QVariant, which isNull() also reports as null. Callers that must
    // tell a missing row from a NULL value should use open() and test eof().
    return query.eof() ? QVariant() : query.field(0).value();
}

db::ParamList ServerTest::connectionParams(const QString& user, const QString& password) const {
    return db::ParamList({QStringLiteral("SERVER NAME=") + serverName(),
                          QStringLiteral("USER NAME=") + user,
                          QStringLiteral("PASSWORD=") + password});
}

QString ServerTest::serverName() const {
    if (server() == Server::Embedded) return dir_.path();
    // The empty authority and the host parameter make the client connect through the cluster's
    // socket directory. Both values are filled in by one arg call, so a percent sign in the first
    // is not taken for a place marker.
    return QStringLiteral("postgresql:///%1?host=%2")
        .arg(postgresDatabase_, testsupport::PgCluster::shared().socketDir());
}

void ServerTest::adminExec(const QByteArray& sql, const QStringList& params) {
    // Connection is only forward-declared in the header; a shared_ptr made here, where the type is
    // complete, knows how to destroy it.
    if (!owner_)
        owner_ = std::make_shared<server::postgres::Connection>(
            testsupport::PgCluster::shared().uri(postgresDatabase_));
    owner_->query(sql, params);
}

void ServerTest::setRolePassword(const QString& password) {
    if (server() == Server::Postgres) {
        // Run only for its side effect: adminExec opens owner_ on first use, and the next line
        // dereferences it.
        adminExec("SELECT 1", {});
        server::postgres::setRolePassword(*owner_, QStringLiteral("VORKA_USER"), password);
        return;
    }
    // Opens the server's files beside the test's connection and releases them on return.
    server::ServerFiles files(dir_.path());
    server::setRolePassword(files.handle(), QStringLiteral("VORKA_USER"), password,
                            server::HashCost::lowest());
}

void ServerTest::exec(const QStringList& lines, const Binds& binds) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(lines);
    bind(query, binds);
    query.execSQL();
}

void ServerTest::insert(const QString& table, const Binds& columns) {
    // Session table rows must be written by the test's own connection to belong to its session, so
    // that table skips the owner's path on PostgreSQL. Its name is compared without regard to
    // case, since tests write it both ways.
    if (server() == Server::Postgres &&
        table.compare(QLatin1String("VORKA.VORKA_SESSION"), Qt::CaseInsensitive) != 0) {
        QStringList names, placeholders, values;
        // Turns the values into text for the owner's connection. The number is taken before the
        // placeholder is appended, so the first column gets $1 and the second $2. Seventeen
        // significant digits are enough to restore a double exactly.
        for (const auto& [name, value] : columns) {
            names << name;
            placeholders << QStringLiteral("$%1").arg(placeholders.size() + 1);
            // Tested before the types, so a null date is passed as a null string and not
            // formatted.
            if (value.isNull())
                values << QString();
            else if (value.typeId() == QMetaType::QDate)
                values << value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            else if (value.typeId() == QMetaType::QDateTime)
                values << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (value.typeId() == QMetaType::Double)
                values << QString::number(value.toDouble(), 'g', 17);
            else
                values << value.toString();
        }
        adminExec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.toLower(), names.join(QStringLiteral(", ")).toLower(),
                           placeholders.join(QStringLiteral(", ")))
                      .toUtf8(),
                  values);
        return;
    }
    QStringList names, params;
    for (const auto& column : columns) {
        names << column.first;
        // Parameters are named after their columns, so bind() finds them with the same list:
        // NUMERO_NOTA becomes :NUMERO_NOTA.
        params << QLatin1Char(':') + column.first;
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    if (table.compare(QLatin1String("VORKA.VORKA_SESSION"), Qt::CaseInsensitive) == 0)
        exec(sql, columns);
    else
        administratorExec(sql, columns);
}

std::unique_ptr<db::Query> ServerTest::open(const QStringList& lines, const Binds& binds) {
    auto query = std::make_unique<db::Query>();
    query->setDatabaseName(QStringLiteral("Data_Base"));
    query->setSql(lines);
    bind(*query, binds);
    // Opening places the query on its first row; eof() right afterwards means that there are no
    // rows.
    query->open();
    return query;
}

QVariant ServerTest::scalar(const QString& sql, const Binds& binds) {
    auto query = open({sql}, binds);
    if (query->eof()) return QVariant();
    return query->field(0).value();
}

qint64 ServerTest::count(const QString& table) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
}

void ServerTest::writeBlob(const QString& table, const QString& column, const QString& keyColumn,
                           qint64 key, const QByteArray& bytes) {
    if (server() == Server::Postgres) {
        // Parameters travel as text, so the bytes are sent as hex digits and decoded by the
        // server. Lowering the case touches only the statement, as the values are passed
        // separately.
        adminExec(QStringLiteral("UPDATE %1 SET %2 = decode($1, 'hex') WHERE %3 = $2")
                      .arg(table, column, keyColumn)
                      .toLower()
                      .toUtf8(),
                  {QString::fromLatin1(bytes.toHex()), QString::number(key)});
        return;
    }
    server::ServerFiles files(dir_.path());
    const QByteArray sql = QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2")
                               .arg(table, column, keyColumn)
                               .toUtf8();
    db::sqlite::StatementPtr statement;
    ASSERT_EQ(db::sqlite::prepareStatement(files.handle(), sql.constData(), -1, 0, statement),
              SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need not outlive this call.
    sqlite3_bind_blob(statement.get(), 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement.get(), 2, key);
    // SQLITE_DONE says that the update ran to its end, not that a row matched, so the key must
    // name an existing row.
    EXPECT_EQ(sqlite3_step(statement.get()), SQLITE_DONE) << sqlite3_errmsg(files.handle());
}

QStringList statement(const QString& name) {
    QFile file(QStringLiteral(VORKA_SERVER_STATEMENTS_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE instead of an ASSERT, because ASSERT macros can only be used in functions
        // that return void.
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    // Without this, the final newline would add an empty last line: "a\nb\n" gives two lines, not
    // three.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Starts at the query's current row and leaves it at the end, so a second call returns nothing. If
// two fields share a name in capitals, the later one replaces the earlier.
std::vector<QVariantMap> rows(db::Query& query) {
    std::vector<QVariantMap> result;
    for (; !query.eof(); query.next()) {
        QVariantMap row;
        for (int i = 0; i < query.fieldCount(); ++i)
            row.insert(query.field(i).name().toUpper(), query.field(i).value());
        result.push_back(row);
    }
    return result;
}

}  // namespace servertest
