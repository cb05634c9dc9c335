/*
 * Sets up the look shared by its descendants, a toolbar strip over a button-coloured background at
 * a fixed size, and centres windows on their screen.
 */
#include "forms/C_Global_Form5.h"

#include <QPalette>
#include <QScreen>

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : ui::Form(parent),
      Panel_ToolBar(new ui::ToolBarPanel(this)),
      Panel_TopToolBar(Panel_ToolBar->Panel_TopToolBar),
      ToolBar1(Panel_ToolBar->ToolBar1),
      Bevel_Panel(Panel_ToolBar->Bevel_Panel) {
    setObjectName(QStringLiteral("F_Global_Form5"));
    setCaption(QStringLiteral("<Inserir um Título>"));
    setFont(ui::designFont());
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    // Single fixed border: the design size is the only size.
    setFixedSize(designWidth, designHeight);
    // Comes after the size is set, because the position is computed from it.
    centreOnScreen(*this);
}

void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        // An area of 1920 x 1040 at the origin has its centre at (959, 519); a window of 398 x 210
        // then goes to (760, 414).
        window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}
