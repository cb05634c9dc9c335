// Anonymous blocks "BEGIN step; step; END;": procedure calls go to the server extension,
// other steps run as SQL; the whole block is undone when a step fails.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "sqlite_statement.h"
#include "tokenizer.h"

namespace db::sqlite {

// True when the statement's first word is BEGIN opening a block (not a transaction).
bool isAnonymousBlock(const std::vector<dialect::Token>& tokens);

class BlockStatement : public driver::Statement {
public:
    // Splits and prepares the steps; throws db::Error for a block it cannot read.
    BlockStatement(SharedHandle handle, const std::vector<dialect::Token>& tokens);
    ~BlockStatement() override;

    void execute(const std::vector<driver::BindValue>& params) override;
    bool hasRow() const override { return false; }
    void advance() override {}
    int columnCount() const override { return 0; }
    const driver::ColumnInfo& column(int) const override;
    QVariant value(int) const override { return {}; }
    qint64 rowsAffected() const override { return changes_; }
    void close() override {}

private:
    struct Step {
        QString procedure;                        // a procedure call, name as written
        std::unique_ptr<SqlStatement> arguments;  // "SELECT arg1, arg2 ..." or none
        std::unique_ptr<SqlStatement> sql;        // any other step
    };
    void runSteps(const std::vector<driver::BindValue>& params, const QByteArray& sysdate);

    SharedHandle handle_;
    std::vector<Step> steps_;
    qint64 changes_ = 0;
};

}  // namespace db::sqlite
