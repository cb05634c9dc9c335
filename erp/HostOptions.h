// Command line of erp-host.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct HostOptions {
    QString serverDirectory;  // --db, default the demo server
    int language = 1;         // --language: the "LANGUAGE" hand-over row
    int company = 1;          // --company: the "DEFAULT COMPANY" row and the host's company
    QString pluginPath;       // --plugin, default lib/libfrete_compra.so beside bin/
    bool dumpRegistry = false;
    enum class Report { None, Modal, Modeless } openReport = Report::None;
    int closeAfterMs = -1;  // --close-after: scripted runs close every window, then exit
};

// Parses `arguments`; on an error returns nothing and sets `error`.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error);

// The demo server directory: $VORKA_SERVER, else $XDG_DATA_HOME (or ~/.local/share)
// /frete-compra/demo, as scripts/demo creates it.
QString defaultServerDirectory();
