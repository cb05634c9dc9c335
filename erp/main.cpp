// erp-host: the stand-in ERP. Opens its own connection, writes the hand-over rows, loads the
// plug-in, calls DBSync and offers the freight-purchase report; on exit closes the modeless
// report windows, calls LibExit and unloads the plug-in. With --pdf or --xlsx it writes the
// report through the plug-in's headless entry instead and exits, without any display.
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HostConnection.h"
#include "HostOptions.h"
#include "MainWindow.h"
#include "PluginLibrary.h"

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

// The headless run: the same hand-over, then Ex_A_Rel_Frete_Compra writes the file (or the
// screenshot entry its pictures).
int runHeadless(const HostOptions& options) {
    const HostOptions::Output& out = *options.output;
    HostConnection connection(options.serverDirectory, options.company);
    PluginLibrary plugin(options.pluginPath);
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
    const int status = pictures ? plugin.Screenshots(&pedido, file.constData())
                                : plugin.Ex_A_Rel_Frete_Compra(&pedido);
    plugin.LibExit();
    return status == 0 ? 0 : 1;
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
    // Our options are taken out before Qt parses the command line (see splitHostArguments).
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const SplitArguments split = splitHostArguments(arguments);
    std::vector<char*> qtArgv;
    for (const int i : split.forQt) qtArgv.push_back(argv[i]);
    // The platform is chosen before the application exists: an output file or a missing display
    // runs offscreen, unless the caller named a platform.
    if ((asksForOutputFile(split.own) || noDisplay()) &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    try {
        if (options->dumpRegistry) return dumpRegistry(*options);
        if (!options->archivePath.isEmpty()) return openArchive(*options);
        if (options->output) return runHeadless(*options);
        return runErp(app, *options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "erp-host: %s\n", failure.what());
        return 1;
    }
}
