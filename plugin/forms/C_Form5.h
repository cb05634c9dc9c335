// Base of the single-record windows: a sizeable window with a close button "&Sair" in the
// toolbar and Esc on its context menu, Enter moving to the next field, and the create, show
// and destroy handlers that descendants override (calling the base's handler first).
#pragma once

#include <QAction>
#include <QMenu>

#include "forms/C_Global_Form5.h"

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    ui::SpeedButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    // Lets the application process its pending messages once, so the screen is repainted
    // before the rest of the creation work.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    // Enter (see ui::Form::enterMovesToNextField); true when the key was consumed.
    virtual bool FormKeyPress(QObject* Sender, QWidget* focused, QKeyEvent* Key);
    virtual void B_SairClick(QObject* Sender);
    // Esc anywhere in the window: closes it through the same path as B_Sair.
    virtual void Sair1Click(QObject* Sender);

protected:
    void formCreated() override { FormCreate(this); }
    void formShown() override { FormShow(this); }
    void formDestroying() override { FormDestroy(this); }
    bool previewKeyPress(QWidget* receiver, QKeyEvent* event) override {
        return FormKeyPress(this, receiver, event);
    }
};
