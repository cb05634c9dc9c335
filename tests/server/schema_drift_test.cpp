// Both servers as `vorka-admin init` creates them describe the same schema: the same tables,
// columns in the same order with corresponding types, nullability and defaults, the same keys,
// the same indexes, and the same rows put in at creation. Each server's catalogue is read as
// one line per fact in a form common to both, and every line found on one server only fails.
//
// The correspondence of types: NUMBER ↔ numeric, a sequence key's INTEGER ↔ bigint,
// VARCHAR2(n) ↔ varchar(n), DATE ↔ timestamp, BLOB ↔ bytea, CLOB ↔ text. An index is the list of
// columns it carries: PostgreSQL's key columns and then its covered (INCLUDE) ones, where a
// covered column of the table's key counts for nothing, since every index of the embedded
// server carries its table's key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QHash>
#include <QMap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "child_process.h"
#include "pg_cluster.h"
#include "server/postgres_admin.h"

namespace {

// The tests run the built program as a child process, so they compare what the command itself
// leaves behind, including its handling of arguments and environment.
const QString kAdmin = QStringLiteral(FRETE_TEST_BINARY_DIR "/bin/vorka-admin");
// The tables filled when a server is created.
const char* const kSeededTables[] = {"VORKA.MENSAGEM_ERRO", "VORKA_VEN.TIPO_ENTIDADE"};

// Creates a server by running the tool. The same --db argument takes a directory for the embedded
// server or a connection URI for PostgreSQL, and the login, its password and the role password
// travel in the child's environment. The assertion inside ends only this function, which must
// return void for it, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void init(const QString& server) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORKA_USER"), QStringLiteral("ESQUEMA"));
    environment.insert(QStringLiteral("VORKA_PASSWORD"), QStringLiteral("senha do esquema"));
    environment.insert(QStringLiteral("VORKA_ROLE_PASSWORD"), QStringLiteral("papel do esquema"));
    const auto result = testsupport::runChild(
        kAdmin, {QStringLiteral("init"), QStringLiteral("--db"), server}, environment, {}, 120000);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
}

// Brings a declared type into the common form, which is PostgreSQL's spelling shortened:
// VARCHAR2(30) becomes varchar(30), NUMBER becomes numeric. The length stays in the text, so two
// columns that differ only in length give different lines.
QString embeddedType(const QString& declared) {
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR2\\((\\d+)\\)$"));
    if (const auto match = varchar.match(declared); match.hasMatch())
        return QStringLiteral("varchar(%1)").arg(match.captured(1));
    static const QHash<QString, QString> types = {
        {QStringLiteral("NUMBER"), QStringLiteral("numeric")},
        {QStringLiteral("INTEGER"), QStringLiteral("bigint")},
        {QStringLiteral("DATE"), QStringLiteral("timestamp")},
        {QStringLiteral("BLOB"), QStringLiteral("bytea")},
        {QStringLiteral("CLOB"), QStringLiteral("text")}};
    // An unlisted type comes back as declared. A new type in the schema therefore shows up as a
    // difference until it is given a pair here, rather than being dropped silently.
    return types.value(declared, declared);
}

// Takes the long names of information_schema. Only varchar uses the length; numeric, bigint, bytea
// and text already have the common spelling and pass through. Precision is not asked for, so a
// numeric with limits would read like one without.
QString postgresType(const QString& type, const QString& length) {
    if (type == QLatin1String("character varying"))
        return QStringLiteral("varchar(%1)").arg(length);
    if (type == QLatin1String("timestamp without time zone")) return QStringLiteral("timestamp");
    return type;
}

// Both catalogues build their column facts here, because the comparison is of whole strings and
// one differing space would count as a drift. For example, table VORKA.T, position 2, name nome,
// varchar(30), not null and no default give "VORKA.T column 2 NOME varchar(30) not null". The
// position is part of the text, so a column moved within its table is found too.
QString columnLine(const QString& table, int position, const QString& name, const QString& type,
                   bool notNull, const QString& defaultValue) {
    // The last call fills its four places in one pass, so a percent sign followed by a digit in a
    // default is not taken for another place to fill.
    return QStringLiteral("%1 column %2 %3 %4%5%6")
        .arg(table)
        .arg(position)
        .arg(name.toUpper(), type, notNull ? QStringLiteral(" not null") : QString(),
             defaultValue.isEmpty() ? QString() : QStringLiteral(" default ") + defaultValue);
}

// ---- the embedded server: its schema files, read as SQLite sees them ----

class SchemaFile {
public:
    // Opens read-only, so a file that does not exist is an error and is not created by the look.
    explicit SchemaFile(const QString& path) {
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        // SQLite may hand out a connection even when opening fails. It goes to its owner before
        // the result is checked, so the throw below still closes it.
        db_.reset(raw);
        if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path.toStdString());
    }

    // Returns every value as text, whatever its stored type; callers compare with "1" or convert.
    // NULL becomes a null QString, which joins and tests as empty: that is how a column without a
    // default reaches columnLine.
    std::vector<QStringList> rows(const QString& sql) const {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_.get()));
        // Finalizes the statement on every way out, exceptions included. sqlite3_close refuses to
        // close a connection that still has unfinalized statements.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw,
                                                                              sqlite3_finalize);
        std::vector<QStringList> result;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(raw); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
                row << (text ? QString::fromUtf8(text) : QString());
            }
            result.push_back(row);
        }
        return result;
    }

private:
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, sqlite3_close};
};

// Collects the facts of all schema files in the directory, one file per schema, then the seeded
// rows. The result is a set: order does not matter, and two identical lines count once.
QSet<QString> embeddedCatalogue(const QString& directory) {
    QSet<QString> lines;
    const QStringList files = QDir(directory).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (const QString& fileName : files) {
        // The schema's name comes from the file's: vorka_pec.db gives VORKA_PEC. The pattern above
        // leaves out journals such as vorka.db-wal, which end differently.
        const QString schema = fileName.chopped(3).toUpper();
        const SchemaFile file(directory + QLatin1Char('/') + fileName);
        for (const QStringList& table :
             file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name NOT LIKE 'sqlite%'"))) {
            const QString name = schema + QLatin1Char('.') + table[0];
            lines << name + QStringLiteral(" table");
            // SQLite reports 0 for a column outside the key, otherwise its place in the key
            // counted from 1. The map sorts by that place, so a table declaring A, B with the key
            // (B, A) gives "key B,A" and not the order of declaration.
            QMap<int, QString> key;  // by position in the key
            for (const QStringList& column : file.rows(
                     QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM "
                                    "pragma_table_info('%1') ORDER BY cid")
                         .arg(table[0]))) {
                // SQLite counts columns from 0 and PostgreSQL from 1, hence the added one.
                lines << columnLine(name, column[0].toInt() + 1, column[1], embeddedType(column[2]),
                                    column[3] == QLatin1String("1"), column[4]);
                if (column[5].toInt() > 0) key.insert(column[5].toInt(), column[1]);
            }
            if (!key.isEmpty())
                lines << name + QStringLiteral(" key ") + key.values().join(QLatin1Char(','));
            // Origin 'c' keeps the indexes made by CREATE INDEX. Those SQLite makes for a key or a
            // UNIQUE clause are left out; the key has its own line above.
            for (const QStringList& index :
                 file.rows(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list('%1') "
                                          "WHERE origin = 'c'")
                               .arg(table[0]))) {
                QStringList columns;
                for (const QStringList& column :
                     file.rows(QStringLiteral("SELECT name FROM pragma_index_xinfo('%1') WHERE "
                                              "key = 1 ORDER BY seqno")
                                   .arg(index[0])))
                    columns << column[0];
                lines << QStringLiteral("%1 %2index %3 (%4)")
                             .arg(name,
                                  index[1] == QLatin1String("1") ? QStringLiteral("unique ")
                                                                 : QString(),
                                  index[0], columns.join(QLatin1Char(',')));
            }
        }
    }
    // The part before the dot names the file and the part after it the table:
    // VORKA_VEN.TIPO_ENTIDADE is read from vorka_ven.db.
    for (const char* table : kSeededTables) {
        const QString name = QString::fromLatin1(table);
        const SchemaFile file(directory + QLatin1Char('/') +
                              name.section(QLatin1Char('.'), 0, 0).toLower() +
                              QStringLiteral(".db"));
        for (const QStringList& row :
             file.rows(QStringLiteral("SELECT * FROM ") + name.section(QLatin1Char('.'), 1)))
            lines << QStringLiteral("%1 row %2").arg(name, row.join(QLatin1Char('|')));
    }
    return lines;
}

// ---- PostgreSQL: its catalogue, read as the database's owner ----

QSet<QString> postgresCatalogue(server::postgres::Connection& db) {
    QSet<QString> lines;
    // PostgreSQL folds unquoted names to lower case while the embedded side uses capitals, so
    // names are raised before they enter a line.
    const auto name = [](const QString& schema, const QString& table) {
        return (schema + QLatin1Char('.') + table).toUpper();
    };
    for (const QStringList& table :
         db.query("SELECT table_schema, table_name FROM information_schema.tables WHERE "
                  "table_schema LIKE 'vorka%' AND table_type = 'BASE TABLE'"))
        lines << name(table[0], table[1]) + QStringLiteral(" table");
    for (const QStringList& column :
         db.query("SELECT table_schema, table_name, ordinal_position, column_name, data_type, "
                  "character_maximum_length, is_nullable, column_default FROM "
                  "information_schema.columns WHERE table_schema LIKE 'vorka%'")) {
        // A default as written: the cast PostgreSQL adds to a literal is no part of it.
        QString defaultValue = column[7];
        // For example, 'S'::character varying becomes 'S'. The pattern is tied to the end and
        // takes only lower-case letters and spaces, so a cast with a length or digits in it would
        // stay and show as a difference.
        defaultValue.remove(QRegularExpression(QStringLiteral("::[a-z ]+$")));
        lines << columnLine(name(column[0], column[1]), column[2].toInt(), column[3],
                            postgresType(column[4], column[5]), column[6] == QLatin1String("NO"),
                            defaultValue);
    }
    // The key, and every other index with its key columns, then its covered columns outside
    // the table's key.
    for (const QStringList& index :
         db.query("SELECT n.nspname, t.relname, i.relname, x.indisprimary, x.indisunique, "
                  "       array_to_string(ARRAY(SELECT a.attname "
                  "         FROM unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
                  "         JOIN pg_catalog.pg_attribute a ON a.attrelid = t.oid AND a.attnum = "
                  "k.attnum "
                  "        WHERE k.ord <= x.indnkeyatts OR NOT EXISTS ( "
                  "              SELECT FROM pg_catalog.pg_index p WHERE p.indrelid = t.oid "
                  "                 AND p.indisprimary AND a.attnum = ANY (p.indkey::int2[])) "
                  "        ORDER BY k.ord), ',') "
                  "  FROM pg_catalog.pg_index x "
                  "  JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid "
                  "  JOIN pg_catalog.pg_class t ON t.oid = x.indrelid "
                  "  JOIN pg_catalog.pg_namespace n ON n.oid = t.relnamespace "
                  " WHERE n.nspname LIKE 'vorka%'")) {
        // The query has already joined the columns into the sixth field. An index on (A) INCLUDE
        // (B, ID) in a table whose key is ID arrives as "a,b".
        const QString table = name(index[0], index[1]);
        // The primary key's index gives a line without its name, because the embedded side has no
        // name to set against it. Every other index must agree in name, uniqueness and columns.
        if (index[3] == QLatin1String("t"))
            lines << table + QStringLiteral(" key ") + index[5].toUpper();
        else
            lines << QStringLiteral("%1 %2index %3 (%4)")
                         .arg(
                             table,
                             index[4] == QLatin1String("t") ? QStringLiteral("unique ") : QString(),
                             index[2].toUpper(), index[5].toUpper());
    }
    // Rows are compared as text with the columns in table order, so a seeded value must print
    // alike on both servers.
    for (const char* table : kSeededTables)
        for (const QStringList& row :
             db.query(QByteArray("SELECT * FROM ") + QByteArray(table).toLower()))
            lines << QStringLiteral("%1 row %2")
                         .arg(QLatin1String(table), row.join(QLatin1Char('|')));
    return lines;
}

// Sets have no fixed order; sorting makes the failure message the same from run to run and puts
// the facts of one table together.
QString listed(QStringList lines) {
    lines.sort();
    return lines.isEmpty() ? QStringLiteral("(none)")
                           : QLatin1String("\n  ") + lines.join(QLatin1String("\n  "));
}

// Creates one server of each kind with the same command, reads both into sets of lines and takes
// the difference in both directions, so that a fact missing on either side is named in the
// message.
TEST(SchemaDrift, BothServersCreatedByInitHaveTheSameSchema) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString embedded = dir.path() + QStringLiteral("/server");
    ASSERT_NO_FATAL_FAILURE(init(embedded));
    auto& cluster = testsupport::PgCluster::shared();
    const QString database = cluster.createDatabase(QStringLiteral("drift"));
    ASSERT_NO_FATAL_FAILURE(init(cluster.uri(database)));

    const QSet<QString> left = embeddedCatalogue(embedded);
    server::postgres::Connection owner(cluster.uri(database));
    const QSet<QString> right = postgresCatalogue(owner);
    // Enough facts read that an empty or unread catalogue cannot pass.
    EXPECT_GT(left.size(), 150);
    // The subtraction changes its left operand, so each difference works on a copy; the second one
    // still needs both full sets.
    const QStringList onlyEmbedded = (QSet<QString>(left) -= right).values();
    const QStringList onlyPostgres = (QSet<QString>(right) -= left).values();
    EXPECT_TRUE(onlyEmbedded.isEmpty() && onlyPostgres.isEmpty())
        << "the servers' schemas differ\non the embedded server only:"
        << listed(onlyEmbedded).toStdString()
        << "\non PostgreSQL only:" << listed(onlyPostgres).toStdString();
}

}  // namespace
