// The entry that opens a saved report archive in the preview window (erp-host --open-archive).
#include <QString>
#include <cstring>
#include <exception>

#include "forms/U_Preview.h"
#include "host/Exports.h"
#include "host/LibraryLifecycle.h"
#include "ui/application.h"

namespace {

// Copies at most errorSize - 1 bytes and writes the final zero itself, because strncpy adds none
// when the message fills the space: with errorSize 8, "erro desconhecido" arrives as "erro de".
// With a null buffer or a size of 0 or less the text is dropped, and the entry's result of 1 alone
// reports the failure.
void copyError(const char* message, char* error, int errorSize) {
    if (!error || errorSize <= 0) return;
    std::strncpy(error, message, std::size_t(errorSize) - 1);
    error[errorSize - 1] = '\0';
}

}  // namespace

extern "C" FRETE_EXPORT int FreteCompra_OpenArchive(const char* path, char* error,
                                                    int errorSize) noexcept {
    try {
        host::requireLoaded();
        auto* preview = ui::Application::instance()->create<TF_Preview>();
        F_Preview = preview;
        struct Release {
            TF_Preview* window;
            ~Release() { window->release(); }
        } release{preview};
        // Whether this returns or throws, the Release guard above then releases the window.
        preview->ExecuteArchive(QString::fromUtf8(path ? path : ""));
        return 0;
    } catch (const std::exception& failure) {
        copyError(failure.what(), error, errorSize);
    } catch (...) {
        copyError("erro desconhecido", error, errorSize);
    }
    return 1;
}
