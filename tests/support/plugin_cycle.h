// One host cycle of the plug-in as erp-host drives it, for the soak test and the memory
// benchmark: load, hand-over and DBSync, the headless report run into a PDF, a modal and a
// modeless report window closed by the host's scripted close, LibExit, unload. Header-only; its
// users link Qt Widgets and the engine, and include the plug-in's directory.
#pragma once

#include <dlfcn.h>

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>

#include "host/exports.h"

namespace testsupport {

struct PluginCycle {
    QString pluginPath;
    std::uintptr_t hostHandle = 0;
    // Writes the hand-over rows on the host's connection before each DBSync.
    std::function<void()> writeHandOver;
    // The headless run's request; its `arquivo` is written over by every cycle.
    FreteCompraArquivo request{};

    // The freight month of the tests' fixture (March 2025, every company and carrier, with the
    // summary) as a PDF into `file`, which must outlive the request.
    static FreteCompraArquivo marchToPdf(const char* file) {
        FreteCompraArquivo march{};
        march.tamanho = sizeof march;
        march.dataInicial = 20250301;
        march.dataFinal = 20250331;
        march.ordem = 'P';
        march.resumo = 1;
        march.dispositivo = "PDFFile";
        march.arquivo = file;
        return march;
    }

    // Runs one cycle; throws std::runtime_error naming the step that failed.
    void run() const {
        void* library = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(dlerror());
        const auto dbSync = entry<DBSyncEntry>(library, "DBSync");
        const auto report = entry<ExFRelFreteCompraEntry>(library, "Ex_F_Rel_Frete_Compra");
        const auto headless = entry<ExARelFreteCompraEntry>(library, "Ex_A_Rel_Frete_Compra");
        const auto libExit = entry<LibExitEntry>(library, "LibExit");
        if (!dbSync || !report || !headless || !libExit) {
            dlclose(library);
            throw std::runtime_error("an entry of the plug-in is missing");
        }
        QString failed;
        try {
            writeHandOver();
            dbSync(0, hostHandle, 0);
            if (headless(&request) != 0) failed = QStringLiteral("the headless report run");
            // The modal window runs its own loop: the host's scripted close ends it from there.
            int closed = 0;
            QTimer close;
            close.setInterval(5);
            QObject::connect(&close, &QTimer::timeout,
                             [&closed] { closed += closeVisibleWindows(); });
            close.start();
            report(0, 1);
            close.stop();
            if (closed == 0) failed = QStringLiteral("the modal report window was not shown");
            report(0, 0);
            if (closeVisibleWindows() == 0)
                failed = QStringLiteral("the modeless report window was not shown");
        } catch (const std::exception& error) {
            failed = QString::fromUtf8(error.what());
        }
        libExit();
        // Windows the host closed are released as its event loop would release them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (dlclose(library) != 0) throw std::runtime_error(dlerror());
        if (!failed.isEmpty()) throw std::runtime_error(failed.toStdString());
    }

    // The host's scripted close: every window on the screen is closed. Returns how many.
    static int closeVisibleWindows() {
        int closed = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible()) {
                window->close();
                ++closed;
            }
        }
        return closed;
    }

private:
    template <typename Entry>
    static Entry entry(void* library, const char* name) {
        return reinterpret_cast<Entry>(dlsym(library, name));
    }
};

}  // namespace testsupport
