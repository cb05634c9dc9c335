// Texts shown for error messages: PKG_ERRO.MENSAGEM_ERRO's lookup in the error catalogue.
#pragma once

#include <sqlite3.h>

#include <QString>

namespace server {

// Catalogue entries whose key occurs in the message (?1), the longest key first.
inline constexpr const char* kCatalogueLookupSql =
    "SELECT MENSAGEM FROM VORKA.MENSAGEM_ERRO WHERE instr(?1, CHAVE) > 0 "
    "ORDER BY length(CHAVE) DESC, CHAVE LIMIT 1";

// The catalogue text for the first matching key; otherwise the text of an application error
// ("ORA-20000" to "ORA-20999", up to the end of its line); otherwise the message itself.
// `lookup` is a prepared kCatalogueLookupSql; it is reset before returning. Throws db::Error.
QString messageToShow(sqlite3* db, sqlite3_stmt* lookup, const QString& message);

}  // namespace server
