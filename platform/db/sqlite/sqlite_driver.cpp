#include "sqlite_driver.h"

#include <QDir>
#include <QFileInfo>

#include "anonymous_block.h"
#include "authorizer.h"
#include "control_statements.h"
#include "server_extension.h"
#include "sqlite_statement.h"
#include "tokenizer.h"

namespace db::sqlite {

// The server compiled into the engine library, if any; installed before the first
// connection unless another extension was installed explicitly.
ServerExtension* defaultServerExtension();

namespace {

class SqliteConnection : public driver::Connection {
public:
    explicit SqliteConnection(SharedHandle handle) : handle_(std::move(handle)) {}

    std::unique_ptr<driver::Statement> prepare(const QString& sql) override {
        const std::vector<Token> tokens = tokenize(sql);
        checkClosed(tokens);
        if (isAnonymousBlock(tokens)) return std::make_unique<BlockStatement>(handle_, tokens);
        if (auto role = makeSetRole(handle_, tokens)) return role;
        if (auto end = makeTransactionEnd(handle_, tokens)) return end;
        return std::make_unique<SqlStatement>(handle_, sql);
    }

    void* nativeHandle() const override { return handle_->db; }

private:
    SharedHandle handle_;
};

void exec(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throwSqliteError(db);
}

QString quotedName(const QString& name) {
    QString text = name;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString serverDirectory(const ParamList& params) {
    const QString path = params.value(QStringLiteral("SERVER NAME")).trimmed();
    if (path.isEmpty())
        throw Error(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified"),
                    12162);
    const QFileInfo info(path);
    if (info.exists() && !info.isDir())
        throw Error(
            QStringLiteral("ORA-12154: server directory \"%1\" is not a directory").arg(path),
            12154);
    if (!info.exists()) {
        // Created on first use, but only inside an existing parent.
        if (!QFileInfo(info.absolutePath()).isDir() || !QDir().mkdir(info.absoluteFilePath()))
            throw Error(
                QStringLiteral("ORA-12154: server directory \"%1\" cannot be created").arg(path),
                12154);
    }
    return info.absoluteFilePath();
}

// Attaches every schema file under its schema name and checks that SQLite can read it.
void attachSchemas(sqlite3* db, const QString& directory, const QStringList& schemas) {
    for (const QString& schema : schemas) {
        const QString file = QDir(directory).filePath(schema.toLower() + QStringLiteral(".db"));
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql =
            QStringLiteral("ATTACH DATABASE ? AS %1").arg(quotedName(schema)).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throwSqliteError(db);
        const QByteArray path = file.toUtf8();
        sqlite3_bind_text(stmt, 1, path.constData(), static_cast<int>(path.size()),
                          SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throwSqliteError(db);
        try {
            exec(db,
                 QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quotedName(schema)));
            exec(db, QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(quotedName(schema)));
            // Reports read whole tables: map the files and keep more pages in memory.
            exec(db, QStringLiteral("PRAGMA %1.mmap_size=268435456").arg(quotedName(schema)));
            exec(db, QStringLiteral("PRAGMA %1.cache_size=-16384").arg(quotedName(schema)));
        } catch (const Error& e) {
            throw Error(QStringLiteral("Schema %1 (%2): %3").arg(schema, file, e.message()),
                        e.code());
        }
    }
}

// Runs a server extension call, turning foreign exceptions into db::Error.
template <typename F>
void serverCall(F&& call) {
    try {
        call();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

}  // namespace

bool isEmbeddedDriverName(const QString& name) {
    for (const char* known : {"ORACLE", "SQLITE", "EMBEDDED"})
        if (name.trimmed().compare(QLatin1String(known), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::unique_ptr<driver::Connection> openConnection(const ParamList& params) {
    if (!serverExtension()) installServerExtension(defaultServerExtension());
    ServerExtension* ext = serverExtension();
    const QString directory = serverDirectory(params);

    auto handle = std::make_shared<DatabaseHandle>();
    if (sqlite3_open_v2(":memory:", &handle->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        throw Error(handle->db ? QString::fromUtf8(sqlite3_errmsg(handle->db))
                               : QStringLiteral("out of memory"));
    }
    sqlite3* db = handle->db;
    sqlite3_extended_result_codes(db, 1);
    // A quoted name that resolves to nothing is an error, never a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 5000);
    handle->context.state.directory = directory;

    attachSchemas(db, directory, ext ? ext->schemaNames() : QStringList());
    exec(db,
         QStringLiteral("CREATE TEMP TABLE DUAL(DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES('X')"));
    registerDialectFunctions(db, &handle->context);
    if (ext) {
        serverCall([&] { ext->createSchema(db); });
        serverCall([&] { ext->registerFunctions(db, &handle->context.state); });
        const QString user = params.value(QStringLiteral("USER NAME"));
        serverCall([&] { ext->authenticate(db, user, params.value(QStringLiteral("PASSWORD"))); });
        handle->context.state.user = user.trimmed().toUpper();
    }
    restrictToDialect(db, &handle->access);  // from here on, statements come from users
    return std::make_unique<SqliteConnection>(std::move(handle));
}

}  // namespace db::sqlite
