// DBSync: takes over the host's connection, parameters and language.
#pragma once

#include <QString>

#include "db/db.h"

namespace host {

void synchronizeSession(db::Handle hostDatabaseHandle);

// "LANGUAGE" of a parameter list as an integer; 1 when missing or not an integer.
int languageOf(const db::ParamList& params);

}  // namespace host
