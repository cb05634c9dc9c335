// The entries that open a saved report archive in the preview window, or write it to a file
// without a display (erp-host --open-archive).
#include <QString>
#include <cstring>
#include <exception>

#include "forms/U_Preview.h"
#include "host/exports.h"
#include "host/library_lifecycle.h"
#include "report/document.h"
#include "report/output.h"
#include "report/output_target.h"
#include "ui/application.h"

namespace {

void copyError(const char* message, char* error, int errorSize) {
    if (!error || errorSize <= 0) return;
    std::strncpy(error, message, std::size_t(errorSize) - 1);
    error[errorSize - 1] = '\0';
}

// An entry's body run with the library loaded: 0, or 1 with what it threw in `error`.
template <class Body>
int entry(char* error, int errorSize, Body body) noexcept {
    try {
        host::requireLoaded();
        body();
        return 0;
    } catch (const std::exception& failure) {
        copyError(failure.what(), error, errorSize);
    } catch (...) {
        copyError("erro desconhecido", error, errorSize);
    }
    return 1;
}

}  // namespace

extern "C" FRETE_EXPORT int FreteCompra_OpenArchive(const char* path, char* error,
                                                    int errorSize) noexcept {
    return entry(error, errorSize, [path] {
        auto* preview = ui::Application::instance()->create<TF_Preview>();
        F_Preview = preview;
        struct Release {
            TF_Preview* window;
            ~Release() { window->release(); }
        } release{preview};
        preview->ExecuteArchive(QString::fromUtf8(path ? path : ""));
    });
}

extern "C" FRETE_EXPORT int FreteCompra_ConvertArchive(const char* path, const char* dispositivo,
                                                       const char* arquivo, char* error,
                                                       int errorSize) noexcept {
    return entry(error, errorSize, [=] {
        const QString device = QString::fromUtf8(dispositivo ? dispositivo : "");
        const QString target = QString::fromUtf8(arquivo ? arquivo : "");
        // a workbook is built from the report's data; an archive holds its pages only
        if (device.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) != 0)
            throw std::runtime_error("o dispositivo é PDFFile");
        if (target.isEmpty()) throw std::runtime_error("falta o arquivo de saída");
        report::refuseNonRegularTarget(target);
        const auto document = report::Document::openArchive(QString::fromUtf8(path ? path : ""));
        report::ReportSettings settings;
        settings.documentName = document->title();
        report::writePdf(*document, target, settings);
    });
}
