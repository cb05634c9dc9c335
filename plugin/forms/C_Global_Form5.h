// First root of the window classes: the common look (the white toolbar strip at the top) of the
// windows that are not printable reports. No code of its own beyond its layout.
#pragma once

#include <QFrame>

#include "ui/form.h"
#include "ui/toolbar.h"

class TF_Global_Form5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    static constexpr int designWidth = 398;  // client area, pixels
    static constexpr int designHeight = 210;

    ui::ToolBarPanel* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Bevel_Panel;
};

// Puts a window in the middle of its screen's available area.
void centreOnScreen(QWidget& window);
