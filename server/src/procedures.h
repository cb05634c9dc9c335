// The server's procedures, called from anonymous blocks.
#pragma once

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <vector>

#include "db/server_extension.h"

namespace server {

// Runs the procedure `name` (case-insensitive, as written in the block). Returns false when
// the server has no such procedure; throws db::Error for wrong arguments or a failing step.
bool callServerProcedure(sqlite3* db, db::sqlite::SessionState& state, const QString& name,
                         const std::vector<QVariant>& args);

}  // namespace server
