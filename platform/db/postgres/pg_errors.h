// PostgreSQL's errors as the Oracle-style messages the embedded driver gives for the same
// fault, so error dialogs and the server's error catalogue read them alike.
#pragma once

#include <libpq-fe.h>

#include <QString>

#include "db/db.h"

namespace db::postgres {

inline constexpr const char* kConnectionLost = "ORA-03113: end-of-file on communication channel";
inline constexpr int kConnectionLostCode = 3113;
// The code of a server error that has no Oracle counterpart (its message is the server's).
inline constexpr int kServerErrorCode = -1;

// The error of a failed result (or of the connection when `result` is null).
Error serverError(PGconn* conn, const PGresult* result);

// The error of a connection attempt that failed, from libpq's message; `server` names the
// server as it may be shown.
Error connectError(const QString& libpqMessage, const QString& server);

}  // namespace db::postgres
