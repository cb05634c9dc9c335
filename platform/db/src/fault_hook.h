// The engine's side of the fault switch (db/fault_injection.h): called before each statement
// runs; throws the armed server error when this statement is the one chosen to fail.
#pragma once

#include <QString>

namespace db::detail {

#ifdef FRETE_FAULT_INJECTION
void beforeStatement(const QString& text);
#else
inline void beforeStatement(const QString&) {}
#endif

}  // namespace db::detail
