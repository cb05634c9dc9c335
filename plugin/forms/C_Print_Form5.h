// Root of the printable report windows. Base for now; the toolbar, translations, click guard
// and output operations are completed with the printable form.
#pragma once

#include "ui/form.h"

class TF_Print_Form5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
};
