/*
 * Holds one program-wide extension pointer, which is not deleted here; installing again replaces
 * it.
 */
#include "db/server_extension.h"

#include "db/db.h"

namespace db::sqlite {

namespace {
ServerExtension* installed = nullptr;
}

void installServerExtension(ServerExtension* extension) {
    installed = extension;
}

// Returns null until an extension is installed, where requireServerExtension throws instead.
ServerExtension* serverExtension() {
    return installed;
}

ServerExtension* requireServerExtension() {
    if (!installed)
        throw Error(QStringLiteral(
            "No database server is installed in this program: it must install the embedded "
            "server (server::installEmbeddedServer) before it connects"));
    return installed;
}

}  // namespace db::sqlite
