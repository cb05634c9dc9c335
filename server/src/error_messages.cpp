/*
 * Turns a raw error message into the text to show, trying the catalogue first, then the
 * application error's own text, then the message unchanged.
 */
#include "error_messages.h"

#include <QRegularExpression>

#include "db/db.h"
#include "sqlite_util.h"

namespace server {

QString messageToShow(sqlite3* db, sqlite3_stmt* lookup, const QString& message) {
    bindText(lookup, 1, message);
    const int rc = sqlite3_step(lookup);
    if (rc == SQLITE_ROW) {
        const QString text = columnText(lookup, 0);
        sqlite3_reset(lookup);
        return text;
    }
    if (rc != SQLITE_DONE) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_reset(lookup);
        throw db::Error(error, sqlite3_extended_errcode(db));
    }
    sqlite3_reset(lookup);

    // "ORA-20001: Saldo insuficiente" followed by further lines gives "Saldo insuficiente"; the
    // capture stops at the line end, and a blank text falls through to the whole message.
    static const QRegularExpression applicationError(QStringLiteral("ORA-20\\d{3}: ([^\\r\\n]*)"));
    const QRegularExpressionMatch match = applicationError.match(message);
    if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
        return match.captured(1).trimmed();
    return message;
}

}  // namespace server
