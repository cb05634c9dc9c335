// Root of the printable report windows. Base for now; the toolbar, translations, click guard
// and output operations are completed with the printable form.
#pragma once

#include "ui/form.h"

namespace report {
class Report;
}

class TF_Print_Form5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);

    // Shows `Report` in a new preview window owned by the application, kept as F_Preview and
    // released when the preview closes (also when it fails).
    void Preview(QObject* Sender, report::Report* Report);
};
