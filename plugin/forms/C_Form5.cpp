/*
 * Gives the window a close button, an Esc shortcut and a context menu, and passes the creation,
 * show, destroy and key events on to virtual handlers. Both the button and Esc end in B_SairClick,
 * which closes the window.
 */
#include "forms/C_Form5.h"

#include <QCoreApplication>
#include <QPalette>

#include "ui/event_binding.h"

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent),
      B_Sair(ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a tela"))),
      PopupMenu3(new QMenu(this)),
      Sair1(new QAction(QStringLiteral("&Sair"), this)) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Sizeable, with the system menu and the minimize box.
    setMinimumSize(0, 0);
    // The base class fixed the size, which sets the minimum and the maximum; both limits are
    // lifted before the resize, or the window would stay at one size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(designWidth, designHeight);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setKeyPreview(true);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    B_Sair->OnClick = [this](QObject* sender) { B_SairClick(sender); };

    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);  // the shortcut works without the menu open
    ui::connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    // With this policy Qt emits the signal below instead of handling the menu itself. The position
    // is relative to the window, so it is mapped to the screen for popup().
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });
}

void TF_Single_Form5::FormCreate(QObject*) {
    // Pending events run their handlers here, before a descendant's own creation work has set its
    // state.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

bool TF_Single_Form5::FormKeyPress(QObject*, QWidget* focused, QKeyEvent* Key) {
    return enterMovesToNextField(focused, Key);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    // Clicks the button instead of calling close(), so a handler rebound to B_Sair runs for Esc
    // too.
    B_Sair->click();
}
