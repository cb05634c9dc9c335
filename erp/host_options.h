// Command line of erp-host.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct HostOptions {
    QString serverDirectory;  // --db, default the demo server
    int language = 1;         // --language, 1 to 3: the "LANGUAGE" hand-over row
    int company = 1;          // --company, 1 or more: the "DEFAULT COMPANY" row and the host's
    QString pluginPath;       // --plugin, default lib/libfrete_compra.so beside bin/
    bool dumpRegistry = false;
    enum class Report { None, Modal, Modeless } openReport = Report::None;
    int closeAfterMs = -1;  // --close-after: scripted runs close every window, then exit

    // The headless run: --pdf FILE or --xlsx FILE writes the report, --screenshots DIR pictures
    // of its windows, and exits. With --open-archive, --pdf or --xlsx converts the archive.
    struct Output {
        QString device;          // "PDFFile", "XLSXFile" or "Screenshots"
        QString file;            // the file, or the pictures' folder
        int reportCompany = 0;   // --report-company, default --company; 0: all companies
        qint64 carrier = 0;      // --carrier, public code; 0: all carriers
        QDate from, to;          // --from, --to DD/MM/YYYY
        char order = 'P';        // --order P|E
        bool summary = false;    // --summary
        bool pageBreak = false;  // --page-break
    };
    std::optional<Output> output;
    QString archivePath;  // --open-archive: a saved report archive shown or converted, no database
};

// True when the command line asks for an output file (it then needs no display).
bool asksForOutputFile(const QStringList& ownArguments);

// The command line `arguments` (program name first) split before Qt sees it: Qt takes options
// of its own in either dash form ("--plugin PATH" as its -plugin), so erp-host's options and
// their values are kept apart and Qt is given only the others.
struct SplitArguments {
    QStringList own;         // erp-host's options with their values
    std::vector<int> forQt;  // positions in `arguments` of the rest, the program name first
};
SplitArguments splitHostArguments(const QStringList& arguments);

// Parses `arguments` (program name first); on an error returns nothing and sets `error`.
// Needs the application object (the default plug-in path is beside the program).
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error);

// The demo server directory: $VORKA_SERVER, else $XDG_DATA_HOME (or ~/.local/share)
// /frete-compra/demo, as scripts/demo creates it.
QString defaultServerDirectory();
