// The server the engine library hosts by default: the embedded server built into it.
#include "db/server_extension.h"
#include "server/embedded_server.h"

namespace db::sqlite {

ServerExtension* defaultServerExtension() {
    return &server::embeddedServer();
}

}  // namespace db::sqlite
