#include "sqlite_driver.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "anonymous_block.h"
#include "authorizer.h"
#include "control_statements.h"
#include "db/server_extension.h"
#include "sql_text.h"
#include "sqlite_statement.h"
#include "tokenizer.h"
#include "value_limits.h"

namespace db::sqlite {

namespace {

// The dotted name `first . second` of a token range, or empty.
QString dottedName(const std::vector<dialect::Token>& tokens, size_t first, size_t dot,
                   size_t second) {
    auto part = [&](size_t i) {
        const dialect::Token& t = tokens[i];
        if (t.kind == dialect::TokenKind::Word) return t.text.toUpper();
        return t.kind == dialect::TokenKind::Quoted ? dialect::unquote(t) : QString();
    };
    if (!tokens[dot].isSymbol(QLatin1StringView("."))) return {};
    const QString a = part(first), b = part(second);
    return a.isEmpty() || b.isEmpty() ? QString() : a + QLatin1Char('.') + b;
}

size_t nextSignificant(const std::vector<dialect::Token>& tokens, size_t i) {
    while (i < tokens.size() && tokens[i].isTrivia()) ++i;
    return i;
}

// Points every "SCHEMA.TABLE" naming a session table at the connection's temporary table of
// that name; returns whether anything changed. A name after a "." is not one.
bool mapSessionTables(std::vector<dialect::Token>& tokens, const QStringList& sessionTables) {
    bool changed = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != dialect::TokenKind::Word &&
            tokens[i].kind != dialect::TokenKind::Quoted)
            continue;
        size_t before = i;
        while (before > 0 && tokens[before - 1].isTrivia()) --before;
        if (before > 0 && tokens[before - 1].isSymbol(QLatin1StringView("."))) continue;
        const size_t dot = nextSignificant(tokens, i + 1);
        const size_t second = nextSignificant(tokens, dot + 1);
        if (second >= tokens.size()) break;
        const QString name = dottedName(tokens, i, dot, second);
        if (name.isEmpty() || !sessionTables.contains(name)) continue;
        const int line = tokens[i].line;
        tokens.erase(tokens.begin() + i + 1, tokens.begin() + second + 1);
        tokens[i] = {dialect::TokenKind::Word, QStringLiteral("temp"), line};
        tokens.insert(tokens.begin() + i + 1,
                      {{dialect::TokenKind::Symbol, QStringLiteral("."), line},
                       {dialect::TokenKind::Quoted, quotedIdentifier(name), line}});
        i += 2;
        changed = true;
    }
    return changed;
}

class SqliteConnection : public driver::Connection {
public:
    SqliteConnection(SharedHandle handle, QStringList sessionTables)
        : handle_(std::move(handle)), sessionTables_(std::move(sessionTables)) {}

    std::unique_ptr<driver::Statement> prepare(const QString& sql) override {
        std::vector<dialect::Token> tokens = dialect::tokenize(sql);
        checkClosed(tokens);
        const bool mapped = mapSessionTables(tokens, sessionTables_);
        if (isAnonymousBlock(tokens)) return std::make_unique<BlockStatement>(handle_, tokens);
        if (auto role = makeSetRole(handle_, tokens)) return role;
        if (auto end = makeTransactionEnd(handle_, tokens)) return end;
        return std::make_unique<SqlStatement>(handle_, mapped ? dialect::joinTokens(tokens) : sql);
    }

    void* nativeHandle() const override { return handle_->db(); }

private:
    SharedHandle handle_;
    QStringList sessionTables_;  // dotted names in capitals
};

void exec(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throwSqliteError(db);
}

Error notFound(const QString& what) {
    return Error(
        QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified: %1")
            .arg(what),
        12154);
}

// The server directory. It must exist: only provisioning creates a server.
QString serverDirectory(const ParamList& params) {
    const QString path = params.value(QStringLiteral("SERVER NAME")).trimmed();
    if (path.isEmpty())
        throw Error(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified"),
                    12162);
    const QFileInfo info(path);
    if (!info.exists())
        throw notFound(QStringLiteral("server directory \"%1\" does not exist").arg(path));
    if (!info.isDir())
        throw notFound(QStringLiteral("server directory \"%1\" is not a directory").arg(path));
    return info.absoluteFilePath();
}

bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The URI SQLite attaches a schema file with: it never creates the file. Where the directory or
// the file cannot be written, the file is read only; a clean one (no write-ahead log beside it)
// is then read as immutable, since SQLite cannot create the log's index in such a directory.
QByteArray schemaFileUri(const QString& file, bool readOnly) {
    QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    if (!readOnly) return uri + "?mode=rw";
    const QFileInfo log(file + QStringLiteral("-wal"));
    return uri + (log.exists() && log.size() > 0 ? "?mode=ro" : "?mode=ro&immutable=1");
}

// The write-ahead log and its index stay beside a file when the last session closes, so that
// reading never needs new space: on a full disk SQLite could not create and size the index
// again, and even a plain SELECT failed. A journal size limit makes the closing session empty
// the log it keeps, so the next one reads the file itself rather than old copies of its pages;
// between checkpoints the log is cut back to 64 MiB.
void keepLogFiles(sqlite3* db, const QString& schema) {
    int persist = 1;
    const QByteArray name = schema.toUtf8();
    sqlite3_file_control(db, name.constData(), SQLITE_FCNTL_PERSIST_WAL, &persist);
    exec(db, QStringLiteral("PRAGMA %1.journal_size_limit=67108864").arg(quotedIdentifier(schema)));
}

// Attaches `uri` as `schema`, reading its schema; returns SQLite's result code.
int attachFile(sqlite3* db, const QString& schema, const QByteArray& uri) {
    StatementPtr attach;
    const QByteArray sql =
        QStringLiteral("ATTACH DATABASE ? AS %1").arg(quotedIdentifier(schema)).toUtf8();
    if (prepareStatement(db, sql.constData(), -1, 0, attach) != SQLITE_OK) throwSqliteError(db);
    sqlite3_bind_text(attach.get(), 1, uri.constData(), static_cast<int>(uri.size()),
                      SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads an attached file's object count and schema version, the first read of the file: a file
// the server wrote holds objects or at least its schema version. Returns SQLite's result code
// of the first step that failed, with `objects` the sum of both.
int probeSchema(sqlite3* db, const QString& schema, qint64& objects) {
    objects = 0;
    for (const QString& probe : {QStringLiteral("SELECT count(*) FROM %1.sqlite_master"),
                                 QStringLiteral("PRAGMA %1.user_version")}) {
        StatementPtr count;
        const QByteArray probeSql = probe.arg(quotedIdentifier(schema)).toUtf8();
        const int prepared = prepareStatement(db, probeSql.constData(), -1, 0, count);
        if (prepared != SQLITE_OK) return prepared;
        const int step = sqlite3_step(count.get());
        if (step != SQLITE_ROW) return step;
        objects += sqlite3_column_int64(count.get(), 0);
    }
    return SQLITE_OK;
}

// A failure to make what reading a file needs beside it (the write-ahead log's index), as on a
// full disk: the file itself is not at fault.
bool cannotWriteBeside(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN;
}

// Attaches every schema file under its schema name and checks that it holds a server schema.
void attachSchemas(sqlite3* db, const QString& directory, const QStringList& schemas) {
    const bool directoryWritable = writable(directory);
    for (const QString& schema : schemas) {
        const QString file = QDir(directory).filePath(schema.toLower() + QStringLiteral(".db"));
        std::error_code error;
        const auto status = std::filesystem::status(QFile::encodeName(file).toStdString(), error);
        if (!std::filesystem::exists(status))
            throw notFound(
                QStringLiteral("schema file \"%1\" of schema %2 is missing").arg(file, schema));
        if (!std::filesystem::is_regular_file(status))
            throw notFound(QStringLiteral("schema file \"%1\" of schema %2 is not a regular file")
                               .arg(file, schema));
        bool readOnly = !directoryWritable || !writable(file);
        try {
            const auto noSchema = [&] {
                return notFound(
                    QStringLiteral("schema file \"%1\" holds no server schema").arg(file));
            };
            int rc = attachFile(db, schema, schemaFileUri(file, readOnly));
            const bool attached = rc == SQLITE_OK;
            if (attached && !readOnly) keepLogFiles(db, schema);
            qint64 objects = 0;
            if (rc == SQLITE_OK) rc = probeSchema(db, schema, objects);
            if (rc == SQLITE_OK && objects == 0) throw noSchema();
            // Sessions read while one writes. A commit writes the log without waiting for the
            // disk, so a writer holds its lock for microseconds and others rarely wait; the
            // database stays whole after a crash, a power cut may undo the last commits.
            // A read-only file keeps its mode.
            if (rc == SQLITE_OK && !readOnly)
                rc = sqlite3_exec(db,
                                  QStringLiteral("PRAGMA %1.journal_mode=WAL; PRAGMA "
                                                 "%1.synchronous=NORMAL")
                                      .arg(quotedIdentifier(schema))
                                      .toUtf8()
                                      .constData(),
                                  nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK && !readOnly && cannotWriteBeside(rc)) {
                // A disk that filled up, with the log or its index absent: read the file as on
                // read-only media. Reading works, a write fails as there.
                if (attached)
                    exec(db, QStringLiteral("DETACH DATABASE %1").arg(quotedIdentifier(schema)));
                readOnly = true;
                rc = attachFile(db, schema, schemaFileUri(file, readOnly));
                if (rc == SQLITE_OK) rc = probeSchema(db, schema, objects);
            }
            if (rc != SQLITE_OK) throwSqliteError(db);
            if (objects == 0) throw noSchema();
            // Reports read whole tables: map the files and keep more pages in memory.
            exec(db, QStringLiteral("PRAGMA %1.mmap_size=268435456").arg(quotedIdentifier(schema)));
            exec(db, QStringLiteral("PRAGMA %1.cache_size=-16384").arg(quotedIdentifier(schema)));
        } catch (const Error& e) {
            if (e.code() == 12154) throw;
            throw Error(QStringLiteral("Schema %1 (%2): %3").arg(schema, file, e.message()),
                        e.code());
        }
    }
}

// How long a statement waits for another session's lock before it fails.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

// Busy handler: tries again every millisecond until kBusyTimeout has passed. SQLite's own
// timeout sleeps up to 100 ms between tries, and a session committing back to back frees its
// lock for microseconds at a time, so a waiter that slow missed every chance and failed after
// 5 s. SQLite counts the tries of one wait from 0, on the waiting thread.
int waitForLock(void*, int attempt) {
    thread_local std::chrono::steady_clock::time_point start;
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) start = now;
    if (now - start >= kBusyTimeout) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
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

namespace {

// "SCHEMA"."TABLE" of a dotted name.
QString qualifiedName(const QString& dotted) {
    return quotedIdentifier(dotted.section(QLatin1Char('.'), 0, 0)) + QLatin1Char('.') +
           quotedIdentifier(dotted.section(QLatin1Char('.'), 1));
}

QStringList columnNames(sqlite3* db, const QString& dotted) {
    StatementPtr info;
    const QByteArray sql = QStringLiteral("SELECT name FROM %1.pragma_table_info(%2)")
                               .arg(quotedIdentifier(dotted.section(QLatin1Char('.'), 0, 0)),
                                    quotedLiteral(dotted.section(QLatin1Char('.'), 1)))
                               .toUtf8();
    if (prepareStatement(db, sql.constData(), -1, 0, info) != SQLITE_OK) throwSqliteError(db);
    QStringList names;
    while (sqlite3_step(info.get()) == SQLITE_ROW)
        names << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
    return names;
}

// Every table name of `schemas` and the first of them that holds it, as SQLite resolves an
// unqualified name, in capitals.
QHash<QString, QString> tableSchemas(sqlite3* db, const QStringList& schemas) {
    QHash<QString, QString> schemaOf;
    for (const QString& schema : schemas) {
        StatementPtr tables;
        const QByteArray sql =
            QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table', 'view')")
                .arg(quotedIdentifier(schema))
                .toUtf8();
        if (prepareStatement(db, sql.constData(), -1, 0, tables) != SQLITE_OK) throwSqliteError(db);
        while (sqlite3_step(tables.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0)));
            if (!schemaOf.contains(name.toUpper()))
                schemaOf.insert(name.toUpper(), schema.toUpper());
        }
    }
    return schemaOf;
}

// A row policy: the login reaches the table only through a view of its own rows, under the
// table's dotted name in the connection's temporary database, and deletes through it.
void createOwnRowsView(sqlite3* db, const TableGrant& grant, const QString& user) {
    const QString view = quotedIdentifier(grant.table.toUpper());
    const QString owner = quotedIdentifier(grant.ownRowsColumn);
    QString sameRow = owner + QStringLiteral(" = OLD.") + owner;
    for (const QString& column : columnNames(db, grant.table))
        if (column.compare(grant.ownRowsColumn, Qt::CaseInsensitive) != 0)
            sameRow += QStringLiteral(" AND %1 IS OLD.%1").arg(quotedIdentifier(column));
    // A temporary trigger names the table it writes unqualified; it reaches every schema.
    const QString table = quotedIdentifier(grant.table.section(QLatin1Char('.'), 1));
    exec(db, QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2 WHERE %3 = %4")
                 .arg(view, qualifiedName(grant.table), owner, quotedLiteral(user)));
    exec(db, QStringLiteral("CREATE TEMP TRIGGER %1 INSTEAD OF DELETE ON %2 BEGIN "
                            "DELETE FROM %3 WHERE rowid = "
                            "(SELECT rowid FROM %3 WHERE %4 LIMIT 1); END")
                 .arg(quotedIdentifier(grant.table.toUpper() + QLatin1String(kOwnRowsDeleteSuffix)),
                      view, table, sameRow));
}

// Opens a connection on a server directory: as `user` when given (checked with `password`),
// otherwise as the server's administrator.
std::unique_ptr<driver::Connection> openServer(const QString& directory,
                                               const std::optional<QString>& user,
                                               const QString& password) {
    ServerExtension* ext = requireServerExtension();

    auto handle = std::make_shared<DatabaseHandle>();
    // URI names let the schema files be attached without ever creating one. A connection, its
    // statements and its functions' statements serve one thread at a time, as every object of
    // the engine does: SQLite's own lock around each call (NOMUTEX: "multi-thread" mode) cost
    // ~6 % of the year's trips statement, one lock and unlock per fetched value.
    if (openDatabase(
            ":memory:",
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
            handle->connection) != SQLITE_OK) {
        throw Error(handle->db() ? QString::fromUtf8(sqlite3_errmsg(handle->db()))
                                 : QStringLiteral("out of memory"));
    }
    sqlite3* db = handle->db();
    sqlite3_extended_result_codes(db, 1);
    // A quoted name that resolves to nothing is an error, never a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Set before the first statement touches a schema file, so that every one of them waits.
    sqlite3_busy_handler(db, waitForLock, nullptr);
    SessionState& state = handle->context.state;
    state.directory = directory;
    state.administrator = !user.has_value();

    attachSchemas(db, directory, ext ? ext->schemaNames() : QStringList());
    exec(db,
         QStringLiteral("CREATE TEMP TABLE DUAL(DUMMY VARCHAR2(1)); INSERT INTO DUAL VALUES('X')"));
    QStringList sessionTables;
    for (const SessionTable& table : ext ? ext->sessionTables() : std::vector<SessionTable>()) {
        // In the connection's temporary schema, so no other session and no server file sees it.
        exec(db, QStringLiteral("CREATE TEMP TABLE %1 (%2)")
                     .arg(quotedIdentifier(table.name.toUpper()), table.columns));
        sessionTables << table.name.toUpper();
    }
    registerDialectFunctions(db, &handle->context);
    limitValues(db);
    const std::vector<TableGrant> grants = ext ? ext->tableGrants() : std::vector<TableGrant>();
    if (ext) {
        serverCall([&] { ext->createSchema(db); });
        serverCall([&] { ext->registerFunctions(db, &state); });
        if (user) {
            serverCall([&] { ext->authenticate(db, *user, password); });
            state.user = user->trimmed().toUpper();
        }
    }
    handle->access = std::make_unique<AccessControl>(&state, grants);
    handle->access->setTableSchemas(tableSchemas(db, ext ? ext->schemaNames() : QStringList()));
    // Declared lengths hold wherever the connection may write.
    const AccessControl& access = *handle->access;
    enforceDeclaredLengths(db, ext ? ext->schemaNames() : QStringList(),
                           [&](const QString& schema, const QString& table) {
                               return access.mayEverWrite(schema, table);
                           });
    if (user) {
        for (const TableGrant& grant : handle->access->ownRowsGrants()) {
            createOwnRowsView(db, grant, state.user);
            sessionTables << grant.table.toUpper();
        }
    }
    restrictToDialect(db, handle->access.get());  // from here on, statements come from users
    return std::make_unique<SqliteConnection>(std::move(handle), std::move(sessionTables));
}

}  // namespace

std::unique_ptr<driver::Connection> openConnection(const ParamList& params) {
    return openServer(serverDirectory(params), params.value(QStringLiteral("USER NAME")),
                      params.value(QStringLiteral("PASSWORD")));
}

std::unique_ptr<driver::Connection> openAdministratorConnection(const QString& directory) {
    return openServer(serverDirectory(ParamList({QStringLiteral("SERVER NAME=") + directory})),
                      std::nullopt, QString());
}

}  // namespace db::sqlite
