/*
 * Separates the host's command-line options from those meant for Qt, and turns the host's options
 * into checked settings. splitHostArguments only sorts words by option name and judges no values;
 * parseHostOptions does the real parsing and returns either complete options or nothing, with the
 * reason in error. The option names are spelled both in the two lists and in the parser, so a new
 * option has to go into both places, or the split will hand it to Qt.
 */
#include "HostOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <limits>

namespace {

// erp-host's options that take a value, and those that do not.
const QStringList valueOptions{QStringLiteral("db"),          QStringLiteral("language"),
                               QStringLiteral("company"),     QStringLiteral("plugin"),
                               QStringLiteral("open-report"), QStringLiteral("close-after"),
                               QStringLiteral("open-archive")};
const QStringList flagOptions{QStringLiteral("dump-registry"), QStringLiteral("help"),
                              QStringLiteral("help-all")};

// `text` as an integer from `low` to `high`.
std::optional<int> integerIn(const QString& text, int low, int high) {
    // toInt clears ok for empty text, stray characters and values that overflow int, so these are
    // refused just like a number out of range. Both limits are themselves accepted.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

// VORKA_SERVER is used exactly as given, while the data home gets the demo folder appended:
// XDG_DATA_HOME=/data gives /data/frete-compra/demo. A variable set to nothing counts as unset.
QString defaultServerDirectory() {
    const QString configured = qEnvironmentVariable("VORKA_SERVER");
    if (!configured.isEmpty()) return configured;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/frete-compra/demo");
}

// own holds the words themselves, without the program name, while forQt holds indexes into
// arguments, starting with 0 for the program. For "host --db /x -platform offscreen", own is
// "--db", "/x" and forQt is 0, 3, 4.
SplitArguments splitHostArguments(const QStringList& arguments) {
    SplitArguments split;
    if (!arguments.isEmpty()) split.forQt.push_back(0);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The "--" is kept, so a parser given own treats what follows as positional, which
        // parseHostOptions refuses.
        if (argument == QLatin1String("--")) {
            while (i < arguments.size()) split.own << arguments[i++];
            break;
        }
        const QString name = argument.startsWith(QLatin1String("--"))
                                 ? argument.mid(2).section('=', 0, 0)
                                 : QString();
        if (valueOptions.contains(name)) {
            split.own << argument;
            // The next word is taken as the value whatever it looks like, and skipped so that it
            // isn't sorted again. If there is none, the option goes on alone and the parser
            // reports the missing value.
            if (!argument.contains('=') && i + 1 < arguments.size()) split.own << arguments[++i];
        } else if (flagOptions.contains(name) || argument == QLatin1String("-h") ||
                   argument == QLatin1String("-?")) {
            split.own << argument;
        } else {
            split.forQt.push_back(i);
        }
    }
    return split;
}

// The parser skips the first element as the program name, so arguments must begin with one. error
// must be empty on entry, since any text in it at the end means failure.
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
    const QCommandLineOption company(QStringLiteral("company"),
                                     QStringLiteral("Default company: a code of 1 or more."),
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
    const QCommandLineOption archive(
        QStringLiteral("open-archive"),
        QStringLiteral("Show a saved report archive in the preview window and exit."),
        QStringLiteral("FILE"));
    parser.addOptions({db, language, company, plugin, dump, report, closeAfter, archive});
    // parse() reports a failure back to the caller, where process() would print it and exit.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // showHelp() exits the process, so help wins over the checks below but not over a parse error.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        error =
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    HostOptions options;
    options.serverDirectory = parser.value(db);
    options.pluginPath = parser.value(plugin);
    options.dumpRegistry = parser.isSet(dump);
    options.archivePath = parser.value(archive);
    if (parser.isSet(archive) && options.archivePath.isEmpty())
        error = QStringLiteral("--open-archive needs a file");
    // The defaults pass through the same checks as typed values. Later checks still run after a
    // failure, but only the first message is kept.
    if (const auto value = integerIn(parser.value(language), 1, 3))
        options.language = *value;
    else if (error.isEmpty())
        error = QStringLiteral("--language is 1 (Portuguese), 2 (Spanish) or 3 (English)");
    if (const auto value = integerIn(parser.value(company), 1, std::numeric_limits<int>::max()))
        options.company = *value;
    else if (error.isEmpty())
        error = QStringLiteral("--company needs a company code of 1 or more");
    // There is no default here, so without this test an absent option would be rejected as empty
    // text. Zero is allowed.
    if (parser.isSet(closeAfter)) {
        if (const auto value =
                integerIn(parser.value(closeAfter), 0, std::numeric_limits<int>::max()))
            options.closeAfterMs = *value;
        else if (error.isEmpty())
            error = QStringLiteral("--close-after needs milliseconds");
    }
    if (parser.isSet(report)) {
        const QString mode = parser.value(report);
        if (mode == QLatin1String("modal"))
            options.openReport = HostOptions::Report::Modal;
        else if (mode == QLatin1String("modeless"))
            options.openReport = HostOptions::Report::Modeless;
        else if (error.isEmpty())
            error = QStringLiteral("--open-report is modal or modeless");
    }
    if (!error.isEmpty()) return std::nullopt;
    return options;
}
