/*
 * Counts the recorded accounting inconsistencies and, if there are any, runs the installed window
 * opener, or shows a warning with their number when none is installed.
 */
#include "errors/InconsistencyWindow.h"

#include <utility>

#include "db/db.h"
#include "ui/interaction.h"

namespace errors {
namespace {

qint64 recordedInconsistencies() {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("select count(*) from vorka_fis.inconsistencia_contabilizacao")});
    query.open();
    return query.field(0).asInteger();
}

// Until the inconsistency window is installed: their number, so that they are not passed over.
void showCount(qint64 count) {
    ui::showMessage(ui::MessageType::Warning,
                    QStringLiteral("Foram encontradas %1 inconsistências contábeis.").arg(count));
}

// A function-local static is built on first use, so an opener can be installed even during static
// initialisation.
InconsistencyWindowOpener& installedOpener() {
    static InconsistencyWindowOpener opener;
    return opener;
}

}  // namespace

InconsistencyWindowOpener setInconsistencyWindowOpener(InconsistencyWindowOpener opener) {
    // Returns the previous opener so that the caller can restore it.
    return std::exchange(installedOpener(), std::move(opener));
}

void MostraInconsistenciasContabeis() {
    const qint64 count = recordedInconsistencies();
    if (count <= 0) return;
    // Calls a copy, so the opener may be replaced while it runs.
    if (const InconsistencyWindowOpener opener = installedOpener())
        opener();
    else
        showCount(count);
}

}  // namespace errors
