// The host's small main window: the report, modal or modeless.
#pragma once

#include <QMainWindow>

#include "plugin_library.h"

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(PluginLibrary& plugin);

    // Calls the plug-in's report entry; an error that leaves it is shown here.
    void openReport(bool modal);
    // Closes every window of the plug-in still open (the modeless reports).
    void closePluginWindows();

protected:
    // Closing the main window ends the host: the plug-in's windows close with it.
    void closeEvent(QCloseEvent* event) override;

private:
    PluginLibrary& plugin_;
};
