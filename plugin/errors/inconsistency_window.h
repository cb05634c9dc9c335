// How the error dialog's accounting branch shows the accounting inconsistencies that the server
// recorded: in the inconsistency window (U_ProcessarContabilizacaoInconsistencia), unless a
// test installed an opener of its own.
#pragma once

#include <functional>

namespace errors {

// Shows the recorded inconsistencies modally and returns once the user closed them; called only
// when there is at least one. Whatever it creates, it releases, also when it throws.
using InconsistencyWindowOpener = std::function<void()>;

// Installs `opener` (an empty one restores the window); returns the one it replaces.
InconsistencyWindowOpener setInconsistencyWindowOpener(InconsistencyWindowOpener opener);

// Reads whether the server holds accounting inconsistencies and, when it does, calls the
// opener. Errors of the query and of the opener leave it.
void MostraInconsistenciasContabeis();

}  // namespace errors
