// Statements the driver answers itself: SET ROLE ... IDENTIFIED BY, COMMIT and ROLLBACK.
#pragma once

#include <vector>

#include "sqlite_statement.h"
#include "tokenizer.h"

namespace db::sqlite {

// A statement without result rows, run by a callback.
class ControlStatement : public driver::Statement {
public:
    bool hasRow() const override { return false; }
    void advance() override {}
    int columnCount() const override { return 0; }
    const driver::ColumnInfo& column(int) const override;
    QVariant value(int) const override { return {}; }
    qint64 rowsAffected() const override { return 0; }
    void close() override {}
};

// SET ROLE <role> [IDENTIFIED BY <password> | IDENTIFIED BY :<parameter>]; nullptr when
// `tokens` are not one. Programs bind the password, so it never becomes statement text; it is
// kept only for the call and never appears in a message.
std::unique_ptr<driver::Statement> makeSetRole(SharedHandle handle,
                                               const std::vector<dialect::Token>& tokens);

// COMMIT or ROLLBACK (optionally WORK); nullptr when `tokens` are not one. Without an open
// transaction (autocommit) they do nothing, as on the host's auto-committing connection.
std::unique_ptr<driver::Statement> makeTransactionEnd(SharedHandle handle,
                                                      const std::vector<dialect::Token>& tokens);

}  // namespace db::sqlite
