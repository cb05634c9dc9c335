#include "forms/C_Print_Form5.h"

#include "forms/U_Preview.h"
#include "ui/application.h"

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : ui::Form(parent) {}

void TF_Print_Form5::Preview(QObject*, report::Report* Report) {
    auto* preview = ui::Application::instance()->create<TF_Preview>();
    F_Preview = preview;
    try {
        preview->Execute(Report);
    } catch (...) {
        preview->release();
        throw;
    }
    preview->release();
}
