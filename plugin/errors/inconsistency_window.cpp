/*
 * Counts the recorded inconsistencies and, when there are some, shows them through the installed
 * opener or, without one, in the real window. Counting first avoids opening an empty window.
 */
#include "errors/inconsistency_window.h"

#include <QPointer>
#include <QScopeGuard>
#include <utility>

#include "db/db.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "ui/application.h"

namespace errors {
namespace {

qint64 recordedInconsistencies() {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("select count(*) from vorka_fis.inconsistencia_contabilizacao")});
    query.open();
    return query.field(0).asInteger();
}

// The inconsistency window, modal, released however it ends.
void showWindow() {
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window =
        ui::Application::instance()->create<TF_ProcessarContabilizacaoInconsistencia>();
    F_ProcessarContabilizacaoInconsistencia = window;
    // Set up before raiseCreationError, so a stored creation error also releases the window. The
    // QPointer is null if the window was already deleted.
    const auto release = qScopeGuard([&window] {
        if (window) window->release();
    });
    window->raiseCreationError();
    window->showModal();
}

InconsistencyWindowOpener& installedOpener() {
    // A function-local static is built on first use, so an opener can be installed during static
    // initialization.
    static InconsistencyWindowOpener opener;
    return opener;
}

}  // namespace

InconsistencyWindowOpener setInconsistencyWindowOpener(InconsistencyWindowOpener opener) {
    return std::exchange(installedOpener(), std::move(opener));
}

void MostraInconsistenciasContabeis() {
    const qint64 count = recordedInconsistencies();
    if (count <= 0) return;
    // Works on a copy, so the opener may install another one while it runs.
    if (const InconsistencyWindowOpener opener = installedOpener())
        opener();
    else
        showWindow();
}

}  // namespace errors
