/*
 * Turns failures reported by libpq into the engine's Oracle-style Error, a message text together
 * with a numeric code. Failures after login are classified by SQLSTATE, and by the wording of the
 * server's primary message where one state covers several Oracle errors; failures to connect are
 * classified by wording alone. Both translators are chains in which the first match returns, so a
 * narrow test has to stay above the broader one for the same state. The wording tests look for
 * English server text. One path sends a catalog query over the same connection to choose between
 * two errors.
 */
#include "pg_errors.h"

#include <QRegularExpression>

#include "authorizer.h"

namespace db::postgres {

namespace {

// A null result and a field the server did not send both come back as an empty string, so callers
// need no null checks. The text is copied, so it does not depend on the result staying allocated.
QString field(const PGresult* result, int code) {
    const char* text = result ? PQresultErrorField(result, code) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// The number is padded to five digits in the text only: 942 gives "ORA-00942: ..." while the
// Error's code stays 942. The detail is appended after the placeholders are filled, so a percent
// sign in server text cannot be taken for one.
Error oracle(int code, const QString& text, const QString& detail = QString()) {
    QString message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
    if (!detail.isEmpty()) message += QStringLiteral(" (%1)").arg(detail);
    return Error(message, code);
}

// "ORA-20001: text" raised by a server function keeps its text and code.
int oracleCode(const QString& message) {
    // The match is anchored at the start, so a code quoted later in a message is not picked up.
    // Zero means there is none.
    static const QRegularExpression code(QStringLiteral("^(?:ORA|PLS)-(\\d{5})"));
    const QRegularExpressionMatch m = code.match(message);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The procedure's name in a "procedure schema.package__name(types) does not exist" message,
// as written: "schema.package__name".
QString procedureName(const QString& message) {
    // Messages about a function, or with a quoted name, do not match and give an empty string,
    // which serverError then reports as ORA-00904.
    static const QRegularExpression name(QStringLiteral("procedure ([\\w.$]+)\\("));
    const QRegularExpressionMatch m = name.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether the server has a routine of that name, with any arguments. Asked only while the
// connection is idle; when it cannot be asked, the routine is taken to exist.
bool routineExists(PGconn* conn, const QString& name) {
    // An open transaction block is accepted too. A failed one is not, since the server refuses
    // queries until it is rolled back, and neither is a connection with a command still running.
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    if (PQisBusy(conn) || (status != PQTRANS_IDLE && status != PQTRANS_INTRANS)) return true;
    // The last dot splits the name: "app.pkg__run" gives schema "app" and routine "pkg__run".
    // Without a dot there is no schema, and the query goes by what is visible on the search path.
    const QByteArray schema = name.contains(QLatin1Char('.'))
                                  ? name.section(QLatin1Char('.'), 0, -2).toUtf8()
                                  : QByteArray();
    const QByteArray routine = name.section(QLatin1Char('.'), -1).toUtf8();
    const char* values[] = {schema.constData(), routine.constData()};
    PGresult* r = PQexecParams(
        conn,
        "SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE p.proname = "
        "$2 AND (CASE WHEN $1 = '' THEN pg_function_is_visible(p.oid) ELSE n.nspname = $1 END)",
        2, nullptr, values, nullptr, nullptr, 0);
    // A failed query counts as "exists", which leads to the argument error and not to a claim that
    // the name is undeclared.
    const bool exists = PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) > 0;
    PQclear(r);
    return exists;
}

}  // namespace

// Order matters here: a lost connection first, then errors that carry their own Oracle code, then
// the SQLSTATE table, then the fallback. The caller keeps ownership of the result. The connection
// may be used for a lookup, which replaces its stored error message.
Error serverError(PGconn* conn, const PGresult* result) {
    const QString state = field(result, PG_DIAG_SQLSTATE);
    const QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // A null result has no SQLSTATE, so it is always taken as a lost connection. Class 08 holds
    // the connection exceptions, and the three 57P states are the server shutting down, crashing
    // or not yet accepting connections.
    if (PQstatus(conn) == CONNECTION_BAD || state.startsWith(QLatin1String("08")) ||
        state == QLatin1String("57P01") || state == QLatin1String("57P02") ||
        state == QLatin1String("57P03") || (result == nullptr && state.isEmpty()))
        return Error(QLatin1String(kConnectionLost), kConnectionLostCode);
    // Tested before any state, because a server function may raise its text under any SQLSTATE.
    // The message is passed on unchanged, as it already has its prefix.
    if (const int code = oracleCode(primary)) return Error(primary, code);
    // PostgreSQL folds unquoted names to lower case and Oracle to upper, so the names are raised
    // for display. They stay empty for errors that do not concern such an object.
    const QString schema = field(result, PG_DIAG_SCHEMA_NAME).toUpper();
    const QString table = field(result, PG_DIAG_TABLE_NAME).toUpper();
    const QString column = field(result, PG_DIAG_COLUMN_NAME).toUpper();
    const QString constraint = field(result, PG_DIAG_CONSTRAINT_NAME).toUpper();
    auto is = [&](const char* s) { return state == QLatin1String(s); };

    if (is("42P01")) return oracle(942, QStringLiteral("table or view does not exist"), primary);
    if (is("42703")) return oracle(904, QStringLiteral("invalid identifier"), primary);
    // State 42883 covers missing operators as well as missing routines, so operators are sorted
    // out first. Two timestamps around " + " give 975, "character varying + integer" gives 1722,
    // and "timestamp without time zone + integer" falls through to 932.
    if (is("42883") && primary.startsWith(QLatin1String("operator does not exist"))) {
        // Oracle converts text to a number for arithmetic and refuses what is none.
        if (primary.contains(QLatin1String("timestamp")) &&
            primary.count(QLatin1String("timestamp")) >= 2 &&
            primary.contains(QLatin1String(" + ")))
            return oracle(975, QStringLiteral("date + date not allowed"));
        if (primary.contains(QLatin1String("character")) || primary.contains(QLatin1String("text")))
            return oracle(1722, QStringLiteral("invalid number"));
        return oracle(932, QStringLiteral("inconsistent datatypes"), primary);
    }
    if (is("42883")) {
        const QString procedure = procedureName(primary);
        if (!procedure.isEmpty()) {
            // Named as the statement did: SCHEMA.PACKAGE.PROCEDURE.
            QString oracleName = procedure.toUpper();
            // For "app.pkg__run" this makes APP.PKG.RUN. If no such routine exists the full name
            // is reported with PLS-00201; if one does, only RUN is, with PLS-00306. The lookup
            // takes the name as the server wrote it, since the catalog comparison is
            // case-sensitive.
            oracleName.replace(QLatin1String("__"), QLatin1String("."));
            if (!routineExists(conn, procedure))
                return Error(
                    QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(oracleName),
                    201);
            return Error(
                QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                    .arg(oracleName.section(QLatin1Char('.'), -1)),
                306);
        }
        return oracle(904, QStringLiteral("invalid identifier"), primary);
    }
    if (is("22012")) return oracle(1476, QStringLiteral("divisor is equal to zero"));
    if (is("23505"))
        return oracle(1,
                      QStringLiteral("unique constraint (%1.%2) violated").arg(schema, constraint));
    if (is("23502"))
        return oracle(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")")
                                .arg(schema, table, column));
    // One state serves both directions of a foreign key: "still referenced" means a parent row is
    // being removed or changed, anything else that a child row has no parent.
    if (is("23503")) {
        if (primary.contains(QLatin1String("still referenced")))
            return oracle(2292,
                          QStringLiteral("integrity constraint (%1.%2) violated - child record "
                                         "found")
                              .arg(schema, constraint));
        return oracle(2291, QStringLiteral("integrity constraint (%1.%2) violated - parent key "
                                           "not found")
                                .arg(schema, constraint));
    }
    if (is("23514"))
        return oracle(2290,
                      QStringLiteral("check constraint (%1.%2) violated").arg(schema, constraint));
    // The type named in the message decides: bad text for a timestamp or date is a format error,
    // bad text for a numeric is an invalid number.
    if (is("22P02") || is("22018")) {
        if (primary.contains(QLatin1String("timestamp")) || primary.contains(QLatin1String("date")))
            return oracle(1861, QStringLiteral("literal does not match format string"));
        return oracle(1722, QStringLiteral("invalid number"));
    }
    // orafce's NEXT_DAY with a name that is no day.
    if (is("22007") && primary.contains(QLatin1String("invalid value for DAY")))
        return oracle(1846, QStringLiteral("not a valid day of the week"));
    if (is("22007") || is("22008"))
        return oracle(1861, QStringLiteral("literal does not match format string"));
    // A value beyond a NUMBER(p, s)'s precision.
    if (is("22003") && primary.contains(QLatin1String("numeric field overflow")))
        return oracle(
            1438, QStringLiteral("value larger than specified precision allowed for this column"));
    // Reached only by overflows other than the precision case above, such as "integer out of
    // range".
    if (is("22003")) return oracle(1426, QStringLiteral("numeric overflow"));
    if (is("22001")) return oracle(12899, QStringLiteral("value too large for column"), primary);
    if (is("21000"))
        return oracle(1427, QStringLiteral("single-row subquery returns more than one row"));
    if (is("42501"))
        return Error(QLatin1String(sqlite::kInsufficientPrivileges),
                     sqlite::kInsufficientPrivilegesCode);
    if (is("42601")) return oracle(900, QStringLiteral("invalid SQL statement"), primary);
    if (is("42804") || is("42846") || is("42725") || is("42P18") || is("42P08"))
        return oracle(932, QStringLiteral("inconsistent datatypes"), primary);
    // A statement timeout arrives under this state as well, so it is reported as a cancel too.
    if (is("57014"))
        return oracle(1013, QStringLiteral("user requested cancel of current operation"));
    if (is("55P03"))
        return oracle(54, QStringLiteral("resource busy and acquire with NOWAIT specified or "
                                         "timeout expired"));
    if (is("40P01"))
        return oracle(60, QStringLiteral("deadlock detected while waiting for resource"));
    if (is("28P01") || is("28000"))
        return oracle(1017, QStringLiteral("invalid username/password; logon denied"));
    if (is("42704")) return oracle(902, QStringLiteral("invalid datatype"), primary);
    // orafce's length check of VARCHAR2(4000) that the dialect puts around a || chain.
    if (is("22023") && primary.contains(QLatin1String("too long for type varchar2(4000)")))
        return oracle(1489, QStringLiteral("result of string concatenation is too long"));
    // SQRT, LN, LOG and POWER outside their domain.
    if (is("22023") || is("2201E") || is("2201F"))
        return oracle(1428, QStringLiteral("argument is out of range"), primary);
    // Without an Oracle counterpart: a statement Oracle would not take either, with the
    // server's text after the code; a failure with no text is the server's own.
    if (primary.isEmpty()) {
        // The result had no primary message, so the connection's own text is used, trimmed because
        // libpq ends it with a newline. The code is kServerErrorCode even when the lost-connection
        // text has to stand in.
        const QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        return Error(text.isEmpty() ? QString::fromLatin1(kConnectionLost) : text,
                     kServerErrorCode);
    }
    return oracle(900, QStringLiteral("invalid SQL statement"), primary);
}

// Works from the message text alone. The server name is put into the error as given, so it should
// be in a form that may be shown.
Error connectError(const QString& libpqMessage, const QString& server) {
    const QString m = libpqMessage;
    // "does not exist" counts only together with a role, because a missing database uses the same
    // words and is told apart below.
    const bool refused =
        m.contains(QLatin1String("password authentication failed")) ||
        m.contains(QLatin1String("no password supplied")) ||
        m.contains(QLatin1String("pg_hba.conf")) ||
        (m.contains(QLatin1String("role \"")) && m.contains(QLatin1String("does not exist"))) ||
        m.contains(QLatin1String("not permitted to log in")) ||
        m.contains(QLatin1String("authentication failed"));
    if (refused) return oracle(1017, QStringLiteral("invalid username/password; logon denied"));
    if (m.contains(QLatin1String("database \"")) && m.contains(QLatin1String("does not exist")))
        return Error(
            QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified: %1")
                .arg(server),
            12154);
    // These single words, typical of a connection string libpq could not parse, are broad, so they
    // are tried after the specific refusals. Whatever is left, such as a timeout or an unknown
    // host, counts as no listener.
    if (m.contains(QLatin1String("invalid")) || m.contains(QLatin1String("unexpected")) ||
        m.contains(QLatin1String("missing")))
        return Error(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified: %1")
                         .arg(server),
                     12162);
    return Error(QStringLiteral("ORA-12541: TNS:no listener (%1)").arg(server), 12541);
}

}  // namespace db::postgres
