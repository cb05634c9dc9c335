#include "db/server_extension.h"

namespace db::sqlite {

namespace {
ServerExtension* installed = nullptr;
}

void installServerExtension(ServerExtension* extension) {
    installed = extension;
}

ServerExtension* serverExtension() {
    return installed;
}

}  // namespace db::sqlite
