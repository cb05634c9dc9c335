#include "package_functions.h"

#include <QString>
#include <QVariant>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/db.h"
#include "error_messages.h"
#include "lookup_memo.h"
#include "sqlite_util.h"

namespace server {
namespace {

// Incoming, not cancelled invoices of a purchase order, in number order.
constexpr const char* kInvoicesSql =
    "SELECT NUMERO_NOTA FROM VORKA_FIS.NOTA_FISCAL "
    "WHERE ID_ORDEM_COMPRA_GADO = ?1 AND TIPO_NOTA = 'E' AND SITUACAO <> 'C' "
    "ORDER BY NUMERO_NOTA";

constexpr const char* kDistanceSql =
    "SELECT KM FROM VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA "
    "WHERE ID_PROPRIEDADE_RURAL = ?1 AND CODIGO_EMPRESA = ?2 AND TIPO_DISTANCIA = ?3";

constexpr const char* kClockOffsetSql =
    "SELECT VALOR FROM VORKA.PARAMETRO_SERVIDOR WHERE NOME = 'DESLOCAMENTO_RELOGIO'";

// A distance's lookup key: property, company and kind ('A' or 'T').
struct DistanceKey {
    sqlite3_int64 property;
    sqlite3_int64 company;
    char kind;
    bool operator==(const DistanceKey&) const = default;
};

struct DistanceKeyHash {
    std::size_t operator()(const DistanceKey& key) const {
        const std::size_t h = std::hash<sqlite3_int64>{}(key.property);
        return (h * 31 + std::hash<sqlite3_int64>{}(key.company)) * 2 + (key.kind == 'A');
    }
};

// A distance as read: an integer or a real number of km.
struct Km {
    bool integer;
    sqlite3_int64 whole;
    double real;
};

void resultKm(sqlite3_context* ctx, const Km& km) {
    if (km.integer) return sqlite3_result_int64(ctx, km.whole);
    sqlite3_result_double(ctx, km.real);
}

// An invoice list as the function gives it: NULL when there is none.
void resultInvoices(sqlite3_context* ctx, std::string_view numbers) {
    if (numbers.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, numbers.data(), int(numbers.size()), SQLITE_TRANSIENT);
}

// Server-side data of one connection: its session and the statements its functions reuse.
struct ConnectionContext {
    sqlite3* db = nullptr;
    db::sqlite::SessionState* state = nullptr;
    Statement invoices;
    Statement distance;
    Statement catalogue;
    Statement clock;
    // The invoice list being joined and its last number, kept between calls so that a call
    // allocates nothing once they have grown.
    std::string numbers;
    std::string previous;
    // Lookups of the current read-only statement, by whole-number keys ("": no invoice).
    LookupMemo<sqlite3_int64, std::string> invoiceMemo;
    LookupMemo<DistanceKey, Km, DistanceKeyHash> distanceMemo;

    bool ownsStatement(const sqlite3_stmt* statement) const {
        return statement == invoices.get() || statement == distance.get() ||
               statement == catalogue.get() || statement == clock.get();
    }

    // A statement of the connection starts: what the memos hold may no longer be what the
    // connection sees, and only a read-only statement leaves the data as it finds it. The
    // functions' own lookups run inside the calling statement and change nothing.
    void onStatementStart(sqlite3_stmt* statement) {
        if (ownsStatement(statement)) return;
        const bool readOnly = sqlite3_stmt_readonly(statement) != 0;
        invoiceMemo.restart(readOnly);
        distanceMemo.restart(readOnly);
    }

    // The cached statement, prepared on first use; null after reporting the error to `ctx`.
    sqlite3_stmt* statement(Statement& slot, const char* sql, sqlite3_context* ctx) {
        if (!slot && db::sqlite::prepareStatement(db, sql, -1, SQLITE_PREPARE_PERSISTENT, slot) !=
                         SQLITE_OK) {
            sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
            return nullptr;
        }
        return slot.get();
    }
};

// The connections that carry the server's functions, so that the clock, read for every
// statement, reuses its prepared statement.
std::mutex contextsMutex;
std::unordered_map<sqlite3*, ConnectionContext*>& contexts() {
    static std::unordered_map<sqlite3*, ConnectionContext*> all;
    return all;
}

ConnectionContext* contextOf(sqlite3* db) {
    const std::lock_guard lock(contextsMutex);
    const auto found = contexts().find(db);
    return found == contexts().end() ? nullptr : found->second;
}

qint64 readClockOffset(sqlite3* db, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    const bool found = rc == SQLITE_ROW;
    const bool integer = found && sqlite3_column_type(statement, 0) == SQLITE_INTEGER;
    const qint64 seconds = integer ? sqlite3_column_int64(statement, 0) : 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const db::Error error(QString::fromUtf8(sqlite3_errmsg(db)), sqlite3_extended_errcode(db));
        sqlite3_reset(statement);
        throw error;
    }
    sqlite3_reset(statement);
    if (found && (!integer || seconds > kMaxClockOffset || seconds < -kMaxClockOffset))
        throw db::Error(QStringLiteral(
            "The server setting DESLOCAMENTO_RELOGIO is not a valid number of seconds"));
    return seconds;
}

ConnectionContext* contextOf(sqlite3_context* ctx) {
    return static_cast<ConnectionContext*>(sqlite3_user_data(ctx));
}

// Reports the connection's error from a failed step and leaves the statement reusable.
void failStep(sqlite3_context* ctx, ConnectionContext* context, sqlite3_stmt* statement) {
    sqlite3_result_error(ctx, sqlite3_errmsg(context->db), -1);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(order): the order's incoming invoice
// numbers, ascending, without repeats, joined by ", " ("1234, 1235"); NULL when there is none.
void invoiceNumbers(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int orderType = sqlite3_value_type(argv[0]);
    if (orderType == SQLITE_NULL) return sqlite3_result_null(ctx);
    ConnectionContext* context = contextOf(ctx);
    // Only whole-number keys are remembered: another type compares by the column's affinity.
    const std::optional<sqlite3_int64> order =
        orderType == SQLITE_INTEGER ? std::optional(sqlite3_value_int64(argv[0])) : std::nullopt;
    if (order) {
        if (const std::string* known = context->invoiceMemo.find(*order))
            return resultInvoices(ctx, *known);
    }
    sqlite3_stmt* statement = context->statement(context->invoices, kInvoicesSql, ctx);
    if (!statement) return;

    // Every call binds every parameter, so the bindings need no clearing after it.
    sqlite3_bind_value(statement, 1, argv[0]);
    std::string& numbers = context->numbers;
    std::string& previous = context->previous;
    numbers.clear();
    previous.clear();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (!text) continue;
        const std::string_view number(text, size_t(sqlite3_column_bytes(statement, 0)));
        if (previous == number) continue;
        if (!numbers.empty()) numbers += ", ";
        numbers += number;
        previous = number;
    }
    if (rc != SQLITE_DONE) return failStep(ctx, context, statement);
    sqlite3_reset(statement);
    if (order) context->invoiceMemo.remember(*order, numbers);
    resultInvoices(ctx, numbers);
}

// VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(property, company, kind):
// km from the property to the company's plant on paved ('A') or dirt ('T') road; 0 when not
// recorded or when property or company is NULL. Any other kind is an error.
void propertyDistance(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    if (!kind || (qstrcmp(kind, "A") != 0 && qstrcmp(kind, "T") != 0)) {
        const QByteArray message =
            QStringLiteral("ORA-20001: Tipo de distância inválido: '%1' (use 'A' ou 'T')")
                .arg(QString::fromUtf8(kind ? kind : ""))
                .toUtf8();
        return sqlite3_result_error(ctx, message.constData(), int(message.size()));
    }
    const int propertyType = sqlite3_value_type(argv[0]);
    const int companyType = sqlite3_value_type(argv[1]);
    if (propertyType == SQLITE_NULL || companyType == SQLITE_NULL)
        return sqlite3_result_int(ctx, 0);

    ConnectionContext* context = contextOf(ctx);
    const std::optional<DistanceKey> key =
        propertyType == SQLITE_INTEGER && companyType == SQLITE_INTEGER
            ? std::optional(
                  DistanceKey{sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), kind[0]})
            : std::nullopt;
    if (key) {
        if (const Km* known = context->distanceMemo.find(*key)) return resultKm(ctx, *known);
    }
    sqlite3_stmt* statement = context->statement(context->distance, kDistanceSql, ctx);
    if (!statement) return;
    // Every call binds every parameter, so the bindings need no clearing after it; the kind is
    // bound as a constant of ours, never as the caller's text, which goes with the call.
    sqlite3_bind_value(statement, 1, argv[0]);
    sqlite3_bind_value(statement, 2, argv[1]);
    sqlite3_bind_text(statement, 3, kind[0] == 'A' ? "A" : "T", 1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failStep(ctx, context, statement);
    const int type = rc == SQLITE_ROW ? sqlite3_column_type(statement, 0) : SQLITE_NULL;
    if (type == SQLITE_NULL || type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        // Not recorded: 0.
        const Km km = type == SQLITE_NULL
                          ? Km{true, 0, 0}
                          : Km{type == SQLITE_INTEGER, sqlite3_column_int64(statement, 0),
                               sqlite3_column_double(statement, 0)};
        resultKm(ctx, km);
        if (key) context->distanceMemo.remember(*key, km);
    } else {
        sqlite3_result_value(ctx, sqlite3_column_value(statement, 0));
    }
    sqlite3_reset(statement);
}

// VORKA.PKG_VORKA.GET_EMPRESA: the session's current company, NULL before SET_EMPRESA.
void currentCompany(sqlite3_context* ctx, int, sqlite3_value**) {
    const QVariant& company = contextOf(ctx)->state->currentCompany;
    if (company.isNull()) return sqlite3_result_null(ctx);
    if (company.typeId() == QMetaType::LongLong)
        return sqlite3_result_int64(ctx, company.toLongLong());
    sqlite3_result_double(ctx, company.toDouble());
}

// VORKA.PKG_ERRO.MENSAGEM_ERRO(message): the text to show for an error message.
void errorMessage(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ConnectionContext* context = contextOf(ctx);
    sqlite3_stmt* statement = context->statement(context->catalogue, kCatalogueLookupSql, ctx);
    if (!statement) return;
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString message = QString::fromUtf8(raw, sqlite3_value_bytes(argv[0]));
    QString shown;
    try {
        shown = messageToShow(context->db, statement, message);
    } catch (const std::exception& error) {
        return sqlite3_result_error(ctx, error.what(), -1);
    }
    const QByteArray utf8 = shown.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Restarts the memos as a statement starts; frees the connection's context, finalizing its
// statements, as the connection closes.
int onTrace(unsigned event, void* context, void* subject, void*) {
    auto* connection = static_cast<ConnectionContext*>(context);
    if (event == SQLITE_TRACE_STMT) {
        connection->onStatementStart(static_cast<sqlite3_stmt*>(subject));
        return 0;
    }
    if (event != SQLITE_TRACE_CLOSE) return 0;
    {
        const std::lock_guard lock(contextsMutex);
        contexts().erase(connection->db);
    }
    delete connection;
    return 0;
}

// Runs a package function as the server's own code: its statements reach the server's tables
// whatever the login's grants. A function that reads what the role grants needs the role
// enabled, as its PostgreSQL form (run with the caller's rights) does; the error catalogue's
// is open to every login, as a SECURITY DEFINER routine.
enum class Reads { RoleData, Catalogue };
template <void (*Function)(sqlite3_context*, int, sqlite3_value**), Reads reads>
void asServerCode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    db::sqlite::SessionState& state = *contextOf(ctx)->state;
    if (reads == Reads::RoleData && !state.roleEnabled && !state.administrator)
        return sqlite3_result_error(ctx, db::sqlite::kInsufficientPrivileges, -1);
    const db::sqlite::ServerCodeScope serverCode(state);
    Function(ctx, argc, argv);
}

struct FunctionEntry {
    const char* name;
    int arguments;
    void (*function)(sqlite3_context*, int, sqlite3_value**);
};

constexpr FunctionEntry kFunctions[] = {
    {"VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA", 1,
     asServerCode<invoiceNumbers, Reads::RoleData>},
    {"VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL", 3,
     asServerCode<propertyDistance, Reads::RoleData>},
    {"VORKA.PKG_VORKA.GET_EMPRESA", 0, currentCompany},
    {"VORKA.PKG_ERRO.MENSAGEM_ERRO", 1, asServerCode<errorMessage, Reads::Catalogue>},
};

}  // namespace

void registerPackageFunctions(sqlite3* db, db::sqlite::SessionState* state) {
    auto* context = new ConnectionContext{db, state};
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, onTrace, context);
    {
        const std::lock_guard lock(contextsMutex);
        contexts()[db] = context;
    }
    for (const FunctionEntry& entry : kFunctions) {
        if (sqlite3_create_function_v2(db, entry.name, entry.arguments, SQLITE_UTF8, context,
                                       entry.function, nullptr, nullptr, nullptr) != SQLITE_OK)
            throwLastError(db, QString::fromLatin1(entry.name));
    }
}

QStringList parameterlessFunctionNames() {
    return {QStringLiteral("VORKA.PKG_VORKA.GET_EMPRESA")};
}

qint64 storedClockOffset(sqlite3* db) {
    if (ConnectionContext* context = contextOf(db)) {
        const db::sqlite::ServerCodeScope serverCode(*context->state);
        if (!context->clock &&
            db::sqlite::prepareStatement(db, kClockOffsetSql, -1, SQLITE_PREPARE_PERSISTENT,
                                         context->clock) != SQLITE_OK)
            throwLastError(db);
        return readClockOffset(db, context->clock.get());
    }
    Statement statement = prepare(db, kClockOffsetSql);
    return readClockOffset(db, statement.get());
}

QDateTime serverTime(sqlite3* db) {
    return QDateTime::currentDateTime().addSecs(storedClockOffset(db));
}

}  // namespace server
