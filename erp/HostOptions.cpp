#include "HostOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

QString defaultServerDirectory() {
    const QString configured = qEnvironmentVariable("VORKA_SERVER");
    if (!configured.isEmpty()) return configured;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/frete-compra/demo");
}

std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ERP host of the freight-purchase report plug-in"));
    parser.addHelpOption();
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("Server directory."),
                                QStringLiteral("DIR"), defaultServerDirectory());
    const QCommandLineOption language(
        QStringLiteral("language"), QStringLiteral("Language: 1 Portuguese, 2 Spanish, 3 English."),
        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Default company."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption plugin(
        QStringLiteral("plugin"), QStringLiteral("Plug-in library."), QStringLiteral("PATH"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/libfrete_compra.so"));
    const QCommandLineOption dump(
        QStringLiteral("dump-registry"),
        QStringLiteral("Print the plug-in's service registrations and exit."));
    const QCommandLineOption report(QStringLiteral("open-report"),
                                    QStringLiteral("Open the report at once: modal or modeless."),
                                    QStringLiteral("MODE"));
    const QCommandLineOption closeAfter(
        QStringLiteral("close-after"),
        QStringLiteral("Close every window after MS milliseconds and exit."), QStringLiteral("MS"));
    parser.addOptions({db, language, company, plugin, dump, report, closeAfter});
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);

    HostOptions options;
    options.serverDirectory = parser.value(db);
    options.pluginPath = parser.value(plugin);
    options.dumpRegistry = parser.isSet(dump);
    bool ok = true;
    options.language = parser.value(language).toInt(&ok);
    if (!ok) error = QStringLiteral("--language needs a number");
    options.company = parser.value(company).toInt(&ok);
    if (!ok) error = QStringLiteral("--company needs a number");
    if (parser.isSet(closeAfter)) {
        options.closeAfterMs = parser.value(closeAfter).toInt(&ok);
        if (!ok || options.closeAfterMs < 0)
            error = QStringLiteral("--close-after needs milliseconds");
    }
    if (parser.isSet(report)) {
        const QString mode = parser.value(report);
        if (mode == QLatin1String("modal"))
            options.openReport = HostOptions::Report::Modal;
        else if (mode == QLatin1String("modeless"))
            options.openReport = HostOptions::Report::Modeless;
        else
            error = QStringLiteral("--open-report is modal or modeless");
    }
    if (!error.isEmpty()) return std::nullopt;
    return options;
}
