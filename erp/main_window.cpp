/*
 * Offers the report through two buttons and two menu actions, all ending in openReport, which
 * passes the modal or modeless choice to the plug-in and turns a standard exception into a message
 * box. Closing the window first closes the other visible top-level windows, then ends the
 * application if the close was accepted.
 */
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

MainWindow::MainWindow(PluginLibrary& plugin) : plugin_(plugin) {
    setWindowTitle(QStringLiteral("ERP Frigorífico"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* modal = new QPushButton(QStringLiteral("Relatório de Frete de Compra"), central);
    auto* modeless =
        new QPushButton(QStringLiteral("Relatório de Frete de Compra (não modal)"), central);
    layout->addWidget(modal);
    layout->addWidget(modeless);
    setCentralWidget(central);
    connect(modal, &QPushButton::clicked, this, [this] { openReport(true); });
    connect(modeless, &QPushButton::clicked, this, [this] { openReport(false); });

    auto* menu = menuBar()->addMenu(QStringLiteral("&Relatórios"));
    menu->addAction(QStringLiteral("Relatório de Frete de Compra"), this,
                    [this] { openReport(true); });
    menu->addAction(QStringLiteral("Relatório de Frete de Compra (não modal)"), this,
                    [this] { openReport(false); });
    resize(420, 160);
}

void MainWindow::openReport(bool modal) {
    try {
        plugin_.Ex_F_Rel_Frete_Compra(0, modal ? 1 : 0);
    } catch (const std::exception& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(error.what()));
    }
}

void MainWindow::closePluginWindows() {
    // Takes in visible top-level widgets of the whole process, whoever created them; hidden ones
    // are left alone.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible()) window->close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    closePluginWindows();
    QMainWindow::closeEvent(event);
    // Qt's last-window rule would wait while another window stayed visible, so the quit is
    // explicit.
    if (event->isAccepted()) QApplication::quit();
}
