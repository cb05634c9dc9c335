/*
 * Passes the host's calls on to the session, window and release code; the two entries that need a
 * working library call requireLoaded first, while LibExit goes straight to the release.
 */
#include "host/exports.h"

#include "host/ExibeFormulario.h"
#include "host/library_lifecycle.h"
#include "host/session_handover.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/application.h"

void DBSync(std::uintptr_t, std::uintptr_t hostDatabaseHandle, std::uintptr_t) {
    host::requireLoaded();
    host::synchronizeSession(hostDatabaseHandle);
}

void Ex_F_Rel_Frete_Compra(std::uintptr_t, std::uint8_t modal) {
    host::requireLoaded();
    F_Rel_Frete_Compra = ui::Application::instance()->create<TF_Rel_Frete_Compra>();
    host::ExibeFormulario(F_Rel_Frete_Compra, modal != 0);
}

void LibExit() {
    host::releaseLibrary();
}
