// Shows a report window that has just been created, modelessly or after the modal clock check.
#pragma once

#include <QDateTime>
#include <functional>

namespace ui {
class Form;
}

namespace host {

// The two clocks compared before a modal showing; tests replace them.
struct Clocks {
    std::function<double()> server;    // days, the server's clock (DataHoraServidor)
    std::function<QDateTime()> local;  // the computer's local date and time
};
Clocks& clocks();

// Allowed difference between the server's and the computer's clock: 0.125 day (3 hours).
constexpr double clockToleranceDays = 0.125;

// True when the two clocks, in days, differ by more than the tolerance. The difference is
// compared in whole milliseconds so that exactly 3 hours passes either way.
bool clocksTooFarApart(double serverDays, double localDays);

void ExibeFormulario(ui::Form* form, bool modal);

}  // namespace host
