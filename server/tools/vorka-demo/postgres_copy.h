// Copies the data tables of an embedded server into a prepared PostgreSQL database with COPY,
// so that both servers hold identical rows.
#pragma once

#include <QString>

#include "server/postgres_admin.h"

namespace demo {

// Every table of the data schemas (VORKA_FIS, VORKA_VEN, VORKA_PEC, VORKA_FIN, VORKA_FRO) of
// the server in `directory` replaces the rows of its namesake in the connected database; the
// server-assigned keys continue after the copied ones. Runs in the caller's transaction; throws
// db::Error.
void copyToPostgres(const QString& directory, server::postgres::Connection& connection);

}  // namespace demo
