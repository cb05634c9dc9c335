/*
 * Turns the command line of erp-host into a HostOptions or a single error text. One option list
 * serves two passes: splitHostArguments runs before the application object exists and separates
 * the host's own arguments from Qt's, and parseHostOptions later parses the host's part together
 * with whatever Qt left over. Syntax errors end the parse at once, while the value checks after it
 * keep the first error found. The checks for a run that writes files come last, in parseOutput,
 * because they read options already stored.
 */
#include "host_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <limits>

namespace {

// A date written DD/MM/YYYY that exists in the calendar.
std::optional<QDate> dateIn(const QString& text) {
    // The pattern settles the shape and the calendar check the value: 1/2/2024 fails here, while
    // 31/02/2024 passes here and is refused as an invalid date below.
    static const QRegularExpression form(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

// `text` as an integer from `low` to `high`.
std::optional<int> integerIn(const QString& text, int low, int high) {
    bool ok = false;
    // toInt clears ok for empty text, for text that is no number and for a number too big for an
    // int alike, so the callers that want to tell these apart ask integerError.
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// True when `text` is written as a whole number above `high`, however many digits it has: it is
// then out of range rather than no number.
bool integerAbove(const QString& text, qint64 high) {
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d+$"));
    if (!digits.match(text).hasMatch()) return false;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // After the pattern only digits are left, so a failed conversion can only mean overflow and
    // counts as above the limit. With high 2147483647, 99999999999 converts and is larger, a
    // number of 25 digits does not convert, and both give true; -5 never gets past the pattern.
    return !ok || value > high;
}

// The error for an integer option's value that integerIn refused.
QString integerError(const QString& option, const QString& text, qint64 high,
                     const QString& needs) {
    // For --company, 99999999999 gives "out of range: the largest is 2147483647", while 0 and abc
    // give "needs a company code of 1 or more".
    if (integerAbove(text, high))
        return QStringLiteral("--%1 %2 is out of range: the largest is %3")
            .arg(option, text)
            .arg(high);
    return QStringLiteral("--%1 needs %2").arg(option, needs);
}

}  // namespace

namespace {

// erp-host's options, listed once: the parser reads them, and splitHostArguments keeps them and
// their values from Qt. `pluginDefault` is the default of --plugin.
QList<QCommandLineOption> hostOptionList(const QString& pluginDefault) {
    // An option with a value name takes a value and one without is a flag; splitHostArguments
    // sorts them by this alone. A default given here is returned by value() but leaves isSet()
    // false, and the checks in parseOutput count on that to see what the user really typed.
    return {
        QCommandLineOption(QStringLiteral("db"),
                           QStringLiteral("Server directory or postgresql:// URI."),
                           QStringLiteral("DIR"), defaultServerDirectory()),
        QCommandLineOption(QStringLiteral("language"),
                           QStringLiteral("Language: 1 Portuguese, 2 Spanish, 3 English."),
                           QStringLiteral("N"), QStringLiteral("1")),
        QCommandLineOption(QStringLiteral("company"),
                           QStringLiteral("Default company: a code of 1 or more."),
                           QStringLiteral("N"), QStringLiteral("1")),
        QCommandLineOption(QStringLiteral("plugin"), QStringLiteral("Plug-in library."),
                           QStringLiteral("PATH"), pluginDefault),
        QCommandLineOption(QStringLiteral("dump-registry"),
                           QStringLiteral("Print the plug-in's service registrations and exit.")),
        QCommandLineOption(QStringLiteral("open-report"),
                           QStringLiteral("Open the report at once: modal or modeless."),
                           QStringLiteral("MODE")),
        QCommandLineOption(QStringLiteral("close-after"),
                           QStringLiteral("Close every window after MS milliseconds and exit."),
                           QStringLiteral("MS")),
        QCommandLineOption(QStringLiteral("carrier"),
                           QStringLiteral("Report: carrier code, 0 for all."),
                           QStringLiteral("CODE"), QStringLiteral("0")),
        QCommandLineOption(QStringLiteral("from"), QStringLiteral("Report: first slaughter date."),
                           QStringLiteral("DD/MM/YYYY")),
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("Report: last slaughter date."),
                           QStringLiteral("DD/MM/YYYY")),
        QCommandLineOption(QStringLiteral("order"),
                           QStringLiteral("Report: P (date and plate) or E (farmer)."),
                           QStringLiteral("P|E"), QStringLiteral("P")),
        QCommandLineOption(QStringLiteral("summary"),
                           QStringLiteral("Report: print the summary section.")),
        QCommandLineOption(QStringLiteral("page-break"),
                           QStringLiteral("Report: a new page for each carrier.")),
        QCommandLineOption(QStringLiteral("pdf"),
                           QStringLiteral("Write the report to a PDF file and exit."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("xlsx"),
                           QStringLiteral("Write the report to a workbook and exit."),
                           QStringLiteral("FILE")),
        QCommandLineOption(
            QStringLiteral("report-company"),
            QStringLiteral("Report: company of the report, 0 for all (default --company)."),
            QStringLiteral("N")),
        QCommandLineOption(
            QStringLiteral("open-archive"),
            QStringLiteral("Show a saved report archive in the preview window and exit."),
            QStringLiteral("FILE")),
        QCommandLineOption(
            QStringLiteral("screenshots"),
            QStringLiteral(
                "Write pictures of the report window, the carrier search and the preview "
                "to a folder and exit."),
            QStringLiteral("DIR")),
    };
}

}  // namespace

QString defaultServerDirectory() {
    const QString configured = qEnvironmentVariable("VORKA_SERVER");
    // A variable that is set but empty counts as unset, here and for XDG_DATA_HOME below.
    if (!configured.isEmpty()) return configured;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/frete-compra/demo");
}

bool asksForOutputFile(const QStringList& ownArguments) {
    for (const QString& argument : ownArguments) {
        // Cuts at the first equals sign, so that --pdf=out.pdf is recognised as well as --pdf
        // followed by its value.
        const QString name = argument.section(u'=', 0, 0);
        if (name == QLatin1String("--pdf") || name == QLatin1String("--xlsx") ||
            name == QLatin1String("--screenshots"))
            return true;
    }
    return false;
}

SplitArguments splitHostArguments(const QStringList& arguments) {
    // The help options are named by hand because the parser adds them itself and they are not in
    // hostOptionList.
    QStringList valueOptions, flagOptions{QStringLiteral("help"), QStringLiteral("help-all")};
    // Only the names matter here, so the plug-in default stays empty; the real one needs the
    // application's directory, and main calls this before the application exists.
    for (const QCommandLineOption& option : hostOptionList(QString()))
        (option.valueName().isEmpty() ? flagOptions : valueOptions) << option.names();
    SplitArguments split;
    if (!arguments.isEmpty()) split.forQt.push_back(0);
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Everything from the double dash on is kept from Qt, the dash itself included. The parser
        // then takes what follows as positional arguments, which parseHostOptions refuses.
        if (argument == QLatin1String("--")) {
            while (i < arguments.size()) split.own << arguments[i++];
            break;
        }
        // The bare option name: --company=2 gives company. An argument without two leading dashes
        // gives an empty name, which is in neither list, so -plugin goes to Qt.
        const QString name = argument.startsWith(QLatin1String("--"))
                                 ? argument.mid(2).section('=', 0, 0)
                                 : QString();
        if (valueOptions.contains(name)) {
            split.own << argument;
            // "--pdf out.pdf" takes two arguments and "--pdf=out.pdf" one. The next argument is
            // taken whatever it looks like, even with leading dashes, as the parser will do too.
            // At the end of the line the option goes alone and the parser reports the missing
            // value.
            if (!argument.contains('=') && i + 1 < arguments.size()) split.own << arguments[++i];
        } else if (flagOptions.contains(name) || argument == QLatin1String("-h") ||
                   argument == QLatin1String("-?")) {
            split.own << argument;
        } else {
            // Unknown arguments go to Qt as well; main adds those Qt does not use to the host's
            // own, so a misspelt option is still refused by the parser.
            split.forQt.push_back(i);
        }
    }
    return split;
}

namespace {

// The headless run's options; an error text, empty when they are right.
QString parseOutput(const QCommandLineParser& parser, HostOptions& options) {
    const bool pdf = parser.isSet(QStringLiteral("pdf"));
    const bool xlsx = parser.isSet(QStringLiteral("xlsx"));
    const bool shots = parser.isSet(QStringLiteral("screenshots"));
    const QStringList reportOnly{
        QStringLiteral("carrier"),       QStringLiteral("from"),    QStringLiteral("to"),
        QStringLiteral("order"),         QStringLiteral("summary"), QStringLiteral("page-break"),
        QStringLiteral("report-company")};
    if (!pdf && !xlsx && !shots) {
        // Refuses these options when no output is asked for, rather than ignoring them. The
        // defaults of --carrier and --order do not trip this, as isSet sees only what was typed.
        for (const QString& name : reportOnly)
            if (parser.isSet(name))
                return QStringLiteral("--%1 needs --pdf, --xlsx or --screenshots").arg(name);
        return {};
    }
    if (int(pdf) + int(xlsx) + int(shots) > 1)
        return QStringLiteral("--pdf, --xlsx and --screenshots exclude each other");
    HostOptions::Output out;
    const QString kind = pdf    ? QStringLiteral("pdf")
                         : xlsx ? QStringLiteral("xlsx")
                                : QStringLiteral("screenshots");
    out.device = pdf    ? QStringLiteral("PDFFile")
                 : xlsx ? QStringLiteral("XLSXFile")
                        : QStringLiteral("Screenshots");
    out.file = parser.value(kind);
    // Catches "--pdf=", which the parser accepts with an empty value.
    if (out.file.isEmpty()) return QStringLiteral("--%1 needs a file or folder name").arg(kind);
    if (!options.archivePath.isEmpty()) {
        // an archive converted to a file: the pages are there already, nothing to choose
        if (shots) return QStringLiteral("--screenshots does not go with --open-archive");
        // the workbook is built from the report's data, which an archive of pages does not hold
        if (xlsx) return QStringLiteral("--xlsx does not go with --open-archive (use --pdf)");
        // --close-after is refused too, since a conversion opens no window to close.
        for (const QString& name : reportOnly + QStringList{QStringLiteral("close-after")})
            if (parser.isSet(name))
                return QStringLiteral("--%1 does not go with --open-archive").arg(name);
        // Only the device and the file are filled in; dates, carrier and the rest keep their
        // defaults, and convertArchive in main does not read them.
        options.output = out;
        return {};
    }
    bool ok = false;
    const QString carrier = parser.value(QStringLiteral("carrier"));
    out.carrier = carrier.toLongLong(&ok);
    // A value of -1 converts but is negative, so the message says what is needed. One above the
    // largest qint64, 9223372036854775808, fails to convert and is reported as out of range.
    if (!ok || out.carrier < 0)
        return integerError(QStringLiteral("carrier"), carrier, std::numeric_limits<qint64>::max(),
                            QStringLiteral("a carrier code of 0 or more"));
    for (const char* name : {"from", "to"}) {
        const QString option = QString::fromLatin1(name);
        // Both dates are mandatory and have no default, so a missing one gets its own message
        // instead of being shown as a badly written date.
        if (!parser.isSet(option)) return QStringLiteral("--%1 DD/MM/YYYY is missing").arg(option);
        const auto date = dateIn(parser.value(option));
        if (!date)
            return QStringLiteral("--%1: '%2' is no date DD/MM/YYYY")
                .arg(option, parser.value(option));
        (option == QLatin1String("from") ? out.from : out.to) = *date;
    }
    const QString order = parser.value(QStringLiteral("order"));
    if (order != QLatin1String("P") && order != QLatin1String("E"))
        return QStringLiteral("--order is P (date and plate) or E (farmer)");
    // The check above leaves only P and E, in upper case, so whatever is not P is E.
    out.order = order == QLatin1String("P") ? 'P' : 'E';
    out.summary = parser.isSet(QStringLiteral("summary"));
    out.pageBreak = parser.isSet(QStringLiteral("page-break"));
    out.reportCompany = options.company;
    if (parser.isSet(QStringLiteral("report-company"))) {
        const QString text = parser.value(QStringLiteral("report-company"));
        // Starts at 0, which stands for all companies here, whereas --company itself starts at 1.
        const auto value = integerIn(text, 0, std::numeric_limits<int>::max());
        if (!value)
            return integerError(QStringLiteral("report-company"), text,
                                std::numeric_limits<int>::max(),
                                QStringLiteral("a company code of 0 or more"));
        out.reportCompany = *value;
    }
    if (options.dumpRegistry || options.openReport != HostOptions::Report::None)
        return QStringLiteral("--%1 does not go with --dump-registry or --open-report").arg(kind);
    // Set only after all checks have passed; main takes the presence of output as the sign of a
    // run without windows.
    options.output = out;
    return {};
}

}  // namespace

std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ERP host of the freight-purchase report plug-in"));
    parser.addHelpOption();
    parser.addOptions(hostOptionList(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/../lib/libfrete_compra.so")));
    // parse() hands the error back, where process() would print it and end the program itself;
    // main can so add its own prefix and exit status.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // showHelp ends the process, so nothing below runs; -h is another name of the same option.
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        error =
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    // From here on a wrong value does not stop the reading: each check writes its error only while
    // none is set, so the user sees the first one in the order of this code.
    HostOptions options;
    options.serverDirectory = parser.value(QStringLiteral("db"));
    options.pluginPath = parser.value(QStringLiteral("plugin"));
    options.dumpRegistry = parser.isSet(QStringLiteral("dump-registry"));
    options.archivePath = parser.value(QStringLiteral("open-archive"));
    // value() is empty both without the option and for "--open-archive="; isSet tells them apart,
    // and only the second is an error.
    if (parser.isSet(QStringLiteral("open-archive")) && options.archivePath.isEmpty())
        error = QStringLiteral("--open-archive needs a file");
    // Without the option this reads the list's default "1" through the same check; 4 or pt leaves
    // the error.
    if (const auto value = integerIn(parser.value(QStringLiteral("language")), 1, 3))
        options.language = *value;
    else if (error.isEmpty())
        error = QStringLiteral("--language is 1 (Portuguese), 2 (Spanish) or 3 (English)");
    if (const auto value =
            integerIn(parser.value(QStringLiteral("company")), 1, std::numeric_limits<int>::max()))
        options.company = *value;
    else if (error.isEmpty())
        error = integerError(QStringLiteral("company"), parser.value(QStringLiteral("company")),
                             std::numeric_limits<int>::max(),
                             QStringLiteral("a company code of 1 or more"));
    // This option has no default, so an absent one would read as empty text and fail. Skipping it
    // keeps -1, which main takes as never closing; 0 is a valid delay.
    if (parser.isSet(QStringLiteral("close-after"))) {
        if (const auto value = integerIn(parser.value(QStringLiteral("close-after")), 0,
                                         std::numeric_limits<int>::max()))
            options.closeAfterMs = *value;
        else if (error.isEmpty())
            error = integerError(QStringLiteral("close-after"),
                                 parser.value(QStringLiteral("close-after")),
                                 std::numeric_limits<int>::max(), QStringLiteral("milliseconds"));
    }
    if (parser.isSet(QStringLiteral("open-report"))) {
        const QString mode = parser.value(QStringLiteral("open-report"));
        if (mode == QLatin1String("modal"))
            options.openReport = HostOptions::Report::Modal;
        else if (mode == QLatin1String("modeless"))
            options.openReport = HostOptions::Report::Modeless;
        else if (error.isEmpty())
            error = QStringLiteral("--open-report is modal or modeless");
    }
    if (error.isEmpty() && parser.isSet(QStringLiteral("open-archive")) &&
        (options.dumpRegistry || options.openReport != HostOptions::Report::None))
        error = QStringLiteral("--open-archive does not go with --dump-registry or --open-report");
    // Must come last: parseOutput takes the company as the default report company and tests the
    // archive path, the registry flag and the report mode stored above.
    if (error.isEmpty()) error = parseOutput(parser, options);
    if (!error.isEmpty()) return std::nullopt;
    return options;
}
