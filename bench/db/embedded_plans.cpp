// bench_plans_embedded --db DIR
// The plans of the report's trips and analysis statements over the year 2025 as the engine runs
// them on the embedded server in DIR (the login from VORKA_USER, VORKA_PASSWORD and
// VORKA_ROLE_PASSWORD): EXPLAIN QUERY PLAN of the text SQLite was given after the engine's
// rewrite, and the statement's counters (sqlite3_stmt_status) once every row was read, with the
// runs of the package functions' lookups during it. The system's SQLite is built without
// sqlite3_stmt_scanstatus, so the counters stand in for statistics per loop.
#include <sqlite3.h>

#include <QStringList>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <stdexcept>

#include "db/db.h"
#include "db/server_extension.h"
#include "trips_year.h"

namespace {

using db::sqlite::ServerExtension;

// The installed server, unchanged, noting the connection it registers its functions on.
class ConnectionSpy : public ServerExtension {
public:
    explicit ConnectionSpy(ServerExtension& server) : server_(server) {}
    sqlite3* connection() const { return connection_; }

    QStringList schemaNames() const override { return server_.schemaNames(); }
    void createSchema(sqlite3* db) override { server_.createSchema(db); }
    void registerFunctions(sqlite3* db, db::sqlite::SessionState* state) override {
        connection_ = db;
        server_.registerFunctions(db, state);
    }
    void authenticate(sqlite3* db, const QString& user, const QString& password) override {
        server_.authenticate(db, user, password);
    }
    void setRole(sqlite3* db, db::sqlite::SessionState& state, const QString& role,
                 const QString& password) override {
        server_.setRole(db, state, role, password);
    }
    bool callProcedure(sqlite3* db, db::sqlite::SessionState& state, const QString& name,
                       const std::vector<QVariant>& args) override {
        return server_.callProcedure(db, state, name, args);
    }
    QStringList parameterlessFunctions() const override { return server_.parameterlessFunctions(); }
    QDateTime currentTime(sqlite3* db) override { return server_.currentTime(db); }
    std::vector<db::sqlite::TableGrant> tableGrants() const override {
        return server_.tableGrants();
    }
    std::vector<db::sqlite::SessionTable> sessionTables() const override {
        return server_.sessionTables();
    }

private:
    ServerExtension& server_;
    sqlite3* connection_ = nullptr;
};

// The connection's statement whose text holds `marker`, or null.
sqlite3_stmt* statementHolding(sqlite3* db, const char* marker) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (const char* sql = sqlite3_sql(s); sql && std::strstr(sql, marker)) return s;
    return nullptr;
}

void printQueryPlan(sqlite3* db, const char* sql) {
    const QByteArray explain = QByteArray("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(db, explain.constData(), -1, &plan, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    std::map<int, int> depth;  // node id -> depth under the root
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const int id = sqlite3_column_int(plan, 0);
        const int parent = sqlite3_column_int(plan, 1);
        depth[id] = depth.count(parent) ? depth[parent] + 1 : 0;
        std::printf("%*s%s\n", 2 * depth[id], "",
                    reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    }
    sqlite3_finalize(plan);
}

constexpr std::pair<const char*, int> kCounters[] = {
    {"runs", SQLITE_STMTSTATUS_RUN},
    {"virtual machine steps", SQLITE_STMTSTATUS_VM_STEP},
    {"full scan steps", SQLITE_STMTSTATUS_FULLSCAN_STEP},
    {"sorts", SQLITE_STMTSTATUS_SORT},
    {"automatic index rows", SQLITE_STMTSTATUS_AUTOINDEX},
    {"bloom filter hits", SQLITE_STMTSTATUS_FILTER_HIT},
    {"bloom filter misses", SQLITE_STMTSTATUS_FILTER_MISS},
    {"reprepares", SQLITE_STMTSTATUS_REPREPARE},
};

// The statement's first `shown` counters since they were last read or restarted; reading
// restarts them.
void printCounters(sqlite3_stmt* statement, const char* indent,
                   std::size_t shown = std::size(kCounters)) {
    for (std::size_t i = 0; i < shown; ++i)
        std::printf("%s%-22s %d\n", indent, kCounters[i].first,
                    sqlite3_stmt_status(statement, kCounters[i].second, 1));
}

void restartCounters(sqlite3_stmt* statement) {
    for (const auto& counter : kCounters) sqlite3_stmt_status(statement, counter.second, 1);
}

// The package functions' lookups, by the start of their text.
constexpr std::pair<const char*, const char*> kLookups[] = {
    {"invoice list (NOTAS_FISCAIS_ENTRADA)", "SELECT NUMERO_NOTA FROM VORKA_FIS.NOTA_FISCAL"},
    {"distance (DISTANCIA_PROPRIEDADE_RURAL)",
     "SELECT KM FROM VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA"},
};

void restartLookupCounters(sqlite3* db) {
    for (const auto& lookup : kLookups)
        if (sqlite3_stmt* s = statementHolding(db, lookup.second)) restartCounters(s);
}

int plans(const QStringList& args) {
    const qsizetype at = args.indexOf(QStringLiteral("--db"));
    if (at < 0 || at + 1 >= args.size()) throw std::runtime_error("usage: --db DIR");
    ConnectionSpy spy(*db::sqlite::requireServerExtension());
    db::sqlite::installServerExtension(&spy);

    const QString alias = QStringLiteral("Plans_Data");
    db::Database database(alias);
    database.setParams(
        db::ParamList({QStringLiteral("SERVER NAME=") + args[at + 1],
                       QStringLiteral("USER NAME=") + qEnvironmentVariable("VORKA_USER"),
                       QStringLiteral("PASSWORD=") + qEnvironmentVariable("VORKA_PASSWORD")}));
    database.open();
    trips_bench::enableRole(alias, qEnvironmentVariable("VORKA_ROLE_PASSWORD"));
    sqlite3* db = spy.connection();

    // Each statement by a column name only it gives.
    const struct {
        const char* name;
        QStringList lines;
        const char* marker;
    } statements[] = {{"trips", trips_bench::tripsStatement(), "FRETE_TRANSPORTADORA"},
                      {"analysis", trips_bench::analysisStatement(), "MEDIA_REAL"}};
    for (const auto& statement : statements) {
        if (db) restartLookupCounters(db);
        db::Query query;
        trips_bench::prepareYear(query, alias, statement.lines);
        query.open();
        long long rows = 0;
        for (; !query.eof(); query.next()) ++rows;
        db = spy.connection();
        sqlite3_stmt* run = db ? statementHolding(db, statement.marker) : nullptr;
        if (!run) throw std::runtime_error("the statement was not found on the connection");
        std::printf("## Embedded server: %s statement as the engine runs it, EXPLAIN QUERY PLAN\n",
                    statement.name);
        printQueryPlan(db, sqlite3_sql(run));
        std::printf(
            "\n## Embedded server: %s statement, counters of one run over the year "
            "(%lld rows)\n",
            statement.name, rows);
        printCounters(run, "  ");
        for (const auto& [name, text] : kLookups) {
            if (sqlite3_stmt* lookup = statementHolding(db, text)) {
                std::printf("  lookup of the %s:\n", name);
                printCounters(lookup, "    ", 2);
            }
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return trips_bench::benchMain(argc, argv, "bench_plans_embedded", plans);
}
