// The rights of logins on the server's tables, one table of grants for both servers: the
// embedded server's authorizer consults it, and vorka-admin init turns it into PostgreSQL's
// GRANT statements and row policies for the group role of the logins.
#pragma once

#include <QByteArray>
#include <vector>

#include "db/server_extension.h"
#include "server/export.h"

namespace server {

// What the role VORKA_USER opens to a login once SET ROLE has enabled it. Logins, roles,
// server settings, the error catalogue and the accounting log are in no grant: only the
// server's procedures and functions and vorka-admin reach them.
VORKA_SERVER_API const std::vector<db::sqlite::TableGrant>& loginGrants();

// PostgreSQL statements that give `group` (the logins' group role) the rights of
// loginGrants(): table privileges, and a row policy on every granted table that holds only
// while the session has enabled the role (vorka.papel_ativo()) and, where a grant says so,
// only on the login's own rows. Run as a superuser after the tables exist; may run again.
VORKA_SERVER_API QByteArray postgresGrantStatements(const QByteArray& group);

}  // namespace server
