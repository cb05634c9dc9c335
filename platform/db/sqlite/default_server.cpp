// The server the engine library hosts by default: the embedded server built into it.
#include "server/embedded_server.h"
#include "server_extension.h"

namespace db::sqlite {

ServerExtension* defaultServerExtension() {
    return &server::embeddedServer();
}

}  // namespace db::sqlite
