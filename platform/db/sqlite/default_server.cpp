// The server the engine library hosts by default: the embedded server when it is built in.
#include "server_extension.h"

#ifdef VORKADB_EMBEDDED_SERVER
#include "server/embedded_server.h"
#endif

namespace db::sqlite {

ServerExtension* defaultServerExtension() {
#ifdef VORKADB_EMBEDDED_SERVER
    return &server::embeddedServer();
#else
    return nullptr;
#endif
}

}  // namespace db::sqlite
