// erp-host: the stand-in ERP. Opens its own connection, writes the hand-over rows, loads the
// plug-in, calls DBSync and offers the freight-purchase report; on exit closes the modeless
// report windows, calls LibExit and unloads the plug-in. With --pdf or --xlsx it writes the
// report through the plug-in's headless entry instead and exits, without any display; with
// --open-archive they convert a saved report archive.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host_connection.h"
#include "host_options.h"
#include "interrupt_signals.h"
#include "main_window.h"
#include "plugin_library.h"
#include "server/embedded_server.h"

namespace {

int dumpRegistry(const HostOptions& options) {
    PluginLibrary plugin(options.pluginPath);
    if (!plugin.DumpRegistry) {
        std::fprintf(stderr, "erp-host: the plug-in has no registry dump\n");
        plugin.LibExit();
        return 1;
    }
    std::fflush(stdout);
    plugin.DumpRegistry(STDOUT_FILENO);
    plugin.LibExit();
    return 0;
}

// The hand-over and DBSync; on failure the plug-in is released before the error goes on.
void handOver(HostConnection& connection, PluginLibrary& plugin, const HostOptions& options) {
    try {
        connection.handOver(options.language, options.company,
                            [&] { plugin.DBSync(0, connection.handle(), 0); });
    } catch (...) {
        plugin.LibExit();
        throw;
    }
}

// The exit status of a headless run that a signal stopped before it ended: the shell's 128 +
// its number. A run that ended anyway keeps its own status: its output is whole.
int exitStatus(int status, bool pictures = false) {
    const int signal = InterruptSignals::caught();
    if (signal == 0 || status == 0) return status == 0 ? 0 : 1;
    std::fprintf(stderr, "erp-host: stopped by signal %d; %s\n", signal,
                 pictures ? "the pictures are not all written" : "no file was written");
    return 128 + signal;
}

// The plug-in's stop entry, where it has one, takes the signals of a headless run.
void forwardSignals(InterruptSignals& stopOnSignal, PluginLibrary& plugin) {
    if (plugin.Interrupt) stopOnSignal.forwardTo(plugin.Interrupt);
}

// The headless run: the same hand-over, then Ex_A_Rel_Frete_Compra writes the file (or the
// screenshot entry its pictures).
int runHeadless(const HostOptions& options) {
    const HostOptions::Output& out = *options.output;
    InterruptSignals stopOnSignal;
    HostConnection connection(options.serverDirectory, options.company);
    PluginLibrary plugin(options.pluginPath);
    forwardSignals(stopOnSignal, plugin);
    const bool pictures = out.device == QLatin1String("Screenshots");
    if (pictures ? !plugin.Screenshots : !plugin.Ex_A_Rel_Frete_Compra) {
        plugin.LibExit();
        throw std::runtime_error(pictures
                                     ? "the plug-in cannot write screenshots"
                                     : "the plug-in has no headless entry Ex_A_Rel_Frete_Compra");
    }
    handOver(connection, plugin, options);
    const auto yyyymmdd = [](const QDate& d) {
        return d.year() * 10000 + d.month() * 100 + d.day();
    };
    const QByteArray device = out.device.toUtf8(), file = out.file.toUtf8();
    FreteCompraArquivo pedido{};
    pedido.tamanho = sizeof pedido;
    pedido.empresa = out.reportCompany;
    pedido.transportadora = static_cast<double>(out.carrier);
    pedido.dataInicial = yyyymmdd(out.from);
    pedido.dataFinal = yyyymmdd(out.to);
    pedido.ordem = out.order;
    pedido.resumo = out.summary;
    pedido.quebraPagina = out.pageBreak;
    pedido.dispositivo = device.constData();
    pedido.arquivo = file.constData();
    const int status = InterruptSignals::caught() ? 1
                       : pictures                 ? plugin.Screenshots(&pedido, file.constData())
                                                  : plugin.Ex_A_Rel_Frete_Compra(&pedido);
    plugin.LibExit();
    return exitStatus(status, pictures);
}

// --open-archive with --pdf: the archive's pages written to a PDF file, no display.
int convertArchive(const HostOptions& options) {
    InterruptSignals stopOnSignal;
    PluginLibrary plugin(options.pluginPath);
    if (!plugin.ConvertArchive) {
        std::fprintf(stderr, "erp-host: the plug-in cannot convert report archives\n");
        plugin.LibExit();
        return 1;
    }
    forwardSignals(stopOnSignal, plugin);
    char error[512] = {};
    const int status = plugin.ConvertArchive(
        options.archivePath.toUtf8().constData(), options.output->device.toUtf8().constData(),
        options.output->file.toUtf8().constData(), error, sizeof error);
    plugin.LibExit();
    if (status != 0 && !InterruptSignals::caught()) std::fprintf(stderr, "erp-host: %s\n", error);
    return exitStatus(status);
}

// No display to show windows on: neither X11 nor Wayland is named in the environment.
bool noDisplay() {
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Shows a saved report archive in the plug-in's preview window; no database is needed.
int openArchive(const HostOptions& options) {
    PluginLibrary plugin(options.pluginPath);
    if (!plugin.OpenArchive) {
        std::fprintf(stderr, "erp-host: the plug-in cannot open report archives\n");
        plugin.LibExit();
        return 1;
    }
    if (options.closeAfterMs >= 0)
        QTimer::singleShot(options.closeAfterMs, [] { QApplication::closeAllWindows(); });
    char error[512] = {};
    const int status =
        plugin.OpenArchive(options.archivePath.toUtf8().constData(), error, sizeof error);
    if (status != 0) std::fprintf(stderr, "erp-host: %s\n", error);
    plugin.LibExit();
    return status;
}

int runErp(QApplication& app, const HostOptions& options) {
    HostConnection connection(options.serverDirectory, options.company);
    PluginLibrary plugin(options.pluginPath);
    int status = 0;
    {
        MainWindow window(plugin);
        handOver(connection, plugin, options);
        window.show();
        if (options.openReport != HostOptions::Report::None) {
            const bool modal = options.openReport == HostOptions::Report::Modal;
            QTimer::singleShot(0, &window, [&window, modal] { window.openReport(modal); });
        }
        if (options.closeAfterMs >= 0) {
            // As a user would: the main window closes, and its report windows with it.
            QTimer::singleShot(options.closeAfterMs, &window, [&window] { window.close(); });
        }
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        status = app.exec();
        window.closePluginWindows();
    }
    plugin.LibExit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    server::installEmbeddedServer();
    // Our options are taken out before Qt parses the command line (see splitHostArguments).
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const SplitArguments split = splitHostArguments(arguments);
    std::vector<char*> qtArgv;
    for (const int i : split.forQt) qtArgv.push_back(argv[i]);
    // The platform is chosen before the application exists: an output file or a missing display
    // runs offscreen, unless the caller named a platform.
    const bool platformNamed = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool offscreen = !platformNamed && (asksForOutputFile(split.own) || noDisplay());
    if (offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = static_cast<int>(qtArgv.size());
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());

    // What Qt left of its part is ours to refuse.
    QString error;
    const auto options = parseHostOptions(
        QStringList{arguments.value(0)} + split.own + app.arguments().mid(1), error);
    if (!options) {
        std::fprintf(stderr, "erp-host: %s\n", qUtf8Printable(error));
        return 2;
    }
    // A preview that nobody sees and nothing closes would never end.
    if (!options->archivePath.isEmpty() && !options->output && offscreen &&
        options->closeAfterMs < 0) {
        std::fprintf(stderr, "erp-host: --open-archive without a display needs --pdf FILE\n");
        return 2;
    }
    try {
        if (options->dumpRegistry) return dumpRegistry(*options);
        if (!options->archivePath.isEmpty() && options->output) return convertArchive(*options);
        if (!options->archivePath.isEmpty()) return openArchive(*options);
        if (options->output) return runHeadless(*options);
        return runErp(app, *options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "erp-host: %s\n", failure.what());
        return 1;
    }
}
