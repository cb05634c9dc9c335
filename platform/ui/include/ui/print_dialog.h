// A window's print dialog: a printer kept between showings and asked for through the
// interaction seam, so tests answer it without a display.
#pragma once

#include <QPrinter>
#include <memory>

namespace ui {

class PrintDialog {
public:
    bool pageRangeEnabled = true;  // the user may choose the pages to print

    // The printer the dialog sets up, created on first use.
    QPrinter& printer();
    // Shows the dialog; false when the user cancelled it.
    bool execute();

private:
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace ui
