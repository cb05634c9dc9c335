#include "forms/C_Print_Form5.h"

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : ui::Form(parent) {}
