/*
 * Keeps an error's message as QString beside the UTF-8 what() text.
 */
#include "db/db.h"

namespace db {

Error::Error(const QString& message, int code)
    : std::runtime_error(message.toStdString()), message_(message), code_(code) {}

}  // namespace db
