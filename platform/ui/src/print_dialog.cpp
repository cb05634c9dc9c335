/*
 * Makes the QPrinter on first use and keeps it, so settings from one execute() carry over to the
 * next.
 */
#include "ui/print_dialog.h"

#include "ui/interaction.h"

namespace ui {

QPrinter& PrintDialog::printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

bool PrintDialog::execute() {
    QPrinter& target = printer();
    if (!pageRangeEnabled) target.setPrintRange(QPrinter::AllPages);
    return interaction().choosePrinter(target);
}

}  // namespace ui
