/*
 * Matches a procedure name against a fixed table and runs the handler found there on the caller's
 * connection and session. Two handlers only change fields of the SessionState, while the other two
 * run SQL limited to the rows of state.user. callServerProcedure checks the argument count before
 * it calls a handler, so handlers read their arguments without checking again.
 */
#include "procedures.h"

#include <cmath>

#include "db/db.h"
#include "sqlite_util.h"

namespace server {
namespace {

using db::sqlite::SessionState;
using Arguments = std::vector<QVariant>;

// VORKA.SET_NLS_PARAMETERS: the session's language and formats (Brazilian Portuguese).
void setNlsParameters(sqlite3*, SessionState& state, const Arguments&) {
    state.nlsParametersSet = true;
}

// VORKA.PKG_VORKA.SET_EMPRESA(company): the session's current company; NULL clears it.
void setCurrentCompany(sqlite3*, SessionState& state, const Arguments& args) {
    // front() needs a non-empty list, which the count of 1 in this procedure's table entry
    // guarantees.
    const QVariant& value = args.front();
    if (value.isNull()) {
        state.currentCompany = QVariant();
        return;
    }
    bool ok = false;
    const double company = value.toDouble(&ok);
    // Text that is no number fails here, and so do infinities and NaN, before the current company
    // is touched.
    if (!ok || !std::isfinite(company))
        throw db::Error(QStringLiteral("ORA-06502: PL/SQL: numeric or value error"), 6502);
    // Whole numbers are kept as integers, so 12.0 becomes 12 while 12.5 stays a double. The limit
    // lies just under 2^53 (about 9.007e15), below which a double holds every integer exactly and
    // the cast loses nothing.
    if (company == std::floor(company) && std::fabs(company) < 9.0e15)
        state.currentCompany = QVariant(qint64(company));
    else
        state.currentCompany = QVariant(company);
}

// PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: copies the accounting failures logged for
// the session's user into INCONSISTENCIA_CONTABILIZACAO; rows already there are not repeated.
void recordInconsistencies(sqlite3* db, SessionState& state, const Arguments&) {
    // The nullable comparisons use IS because NULL = NULL is not true in SQL: with =, a failure
    // without a DOCUMENTO would never match its earlier copy and would be inserted again on each
    // call.
    Statement statement = prepare(
        db,
        "INSERT INTO VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO "
        "  (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO, USUARIO) "
        "SELECT L.CODIGO_EMPRESA, L.DATA, L.CHAVE, L.ESPECIE, L.DOCUMENTO, L.DESCRICAO_ERRO, "
        "       L.USUARIO "
        "  FROM VORKA_FIS.LOG_CONTABILIZACAO L "
        " WHERE L.USUARIO = ?1 "
        "   AND NOT EXISTS (SELECT 1 FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO I "
        "                    WHERE I.USUARIO = L.USUARIO AND I.CODIGO_EMPRESA IS L.CODIGO_EMPRESA "
        "                      AND I.DATA IS L.DATA AND I.CHAVE IS L.CHAVE "
        "                      AND I.ESPECIE IS L.ESPECIE AND I.DOCUMENTO IS L.DOCUMENTO "
        "                      AND I.DESCRICAO_ERRO IS L.DESCRICAO_ERRO) "
        " ORDER BY L.ID_LOG_CONTABILIZACAO");
    bindText(statement.get(), 1, state.user);
    runToCompletion(db, statement.get());
}

// PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: discards the session user's logged failures
// and their rows in INCONSISTENCIA_CONTABILIZACAO.
void clearInconsistencies(sqlite3* db, SessionState& state, const Arguments&) {
    // Each table needs its own prepared statement and its own binding of the user. No transaction
    // is opened here, so keeping the two deletions together is up to the caller.
    for (const char* sql :
         {"DELETE FROM VORKA_FIS.LOG_CONTABILIZACAO WHERE USUARIO = ?1",
          "DELETE FROM VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE USUARIO = ?1"}) {
        Statement statement = prepare(db, sql);
        bindText(statement.get(), 1, state.user);
        runToCompletion(db, statement.get());
    }
}

// The name must be written in capitals and fully qualified, since the lookup compares it whole
// with a capitalised name. The argument count is exact: there are no optional arguments.
struct Procedure {
    const char* name;
    std::size_t arguments;
    void (*run)(sqlite3*, SessionState&, const Arguments&);
};

constexpr Procedure kProcedures[] = {
    {"VORKA.SET_NLS_PARAMETERS", 0, setNlsParameters},
    {"VORKA.PKG_VORKA.SET_EMPRESA", 1, setCurrentCompany},
    {"VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, recordInconsistencies},
    {"VORKA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, clearInconsistencies},
};

}  // namespace

bool callServerProcedure(sqlite3* db, SessionState& state, const QString& name,
                         const Arguments& args) {
    // Normalising once lets " vorka.pkg_vorka.set_empresa " find its entry.
    const QString wanted = name.trimmed().toUpper();
    for (const Procedure& procedure : kProcedures) {
        if (wanted != QLatin1String(procedure.name)) continue;
        // A known name with the wrong count throws instead of returning false, so the caller can
        // tell it from an unknown procedure.
        if (args.size() != procedure.arguments) {
            // Only the part after the last dot is reported: VORKA.PKG_VORKA.SET_EMPRESA gives
            // SET_EMPRESA.
            const QString shortName = wanted.section(QLatin1Char('.'), -1);
            throw db::Error(
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                    .arg(shortName),
                306);
        }
        procedure.run(db, state, args);
        return true;
    }
    return false;
}

}  // namespace server
