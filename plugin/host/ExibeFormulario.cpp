/*
 * Shows a form in one of two ways that differ in ownership. A modeless form is shown and left
 * alive for its owner, while a modal one is deleted before the call returns. The modal path first
 * compares two replaceable clocks and, if they are too far apart, warns and returns without
 * showing the form.
 */
#include "host/ExibeFormulario.h"

#include <QPointer>
#include <QScopeGuard>
#include <cmath>

#include "data/query_helpers.h"
#include "db/db.h"
#include "ui/form.h"
#include "ui/interaction.h"

namespace host {

Clocks& clocks() {
    static Clocks current{DataHoraServidor, [] { return QDateTime::currentDateTime(); }};
    return current;
}

bool clocksTooFarApart(double serverDays, double localDays) {
    constexpr double msPerDay = 86400000.0;
    const auto difference = std::llround((serverDays - localDays) * msPerDay);
    const auto tolerance = std::llround(clockToleranceDays * msPerDay);
    // The tolerance is 0.125 * 86400000 = 10800000 ms, so a difference of 10800000 passes and
    // 10800001 does not, whichever clock is ahead.
    return difference > tolerance || difference < -tolerance;
}

void ExibeFormulario(ui::Form* form, bool modal) {
    if (!modal) {
        form->show();
        return;
    }
    // Destroyed in every case, unless something already destroyed it meanwhile.
    const QPointer<ui::Form> guard(form);
    const auto destroy = qScopeGuard([&guard] { delete guard.data(); });
    const double server = clocks().server();
    const double local = db::toDayCount(clocks().local());
    if (clocksTooFarApart(server, local)) {
        ui::showMessage(
            ui::MessageType::Warning,
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    form->showModal();
}

}  // namespace host
