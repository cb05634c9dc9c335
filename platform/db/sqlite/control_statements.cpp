/*
 * Turns the tokens of SET ROLE, COMMIT and ROLLBACK into statement objects that act on the
 * connection without being prepared as SQLite statements. Each maker drops trivia and semicolons,
 * then returns null if the tokens are not its statement. Text that starts as SET ROLE but
 * continues wrongly throws instead of returning null. The makers only parse: the role or the
 * transaction changes when execute runs, through the handle the object holds.
 */
#include "control_statements.h"

#include "db/db.h"

namespace db::sqlite {

namespace {

// The pointers lead into `tokens`, so the result must not outlive that vector. Semicolons go
// wherever they stand: "COMMIT;" counts as one token.
std::vector<const dialect::Token*> significant(const std::vector<dialect::Token>& tokens) {
    std::vector<const dialect::Token*> sig;
    for (const dialect::Token& t : tokens)
        if (!t.isTrivia() && !t.isSymbol(QLatin1StringView(";"))) sig.push_back(&t);
    return sig;
}

QString nameOf(const dialect::Token& t) {
    return t.kind == dialect::TokenKind::Quoted ? dialect::unquote(t) : t.text;
}

// The password is a literal of the statement or, as programs pass it, a bound parameter.
class SetRoleStatement : public ControlStatement {
public:
    // At most one of password and parameter is set; both are empty for a plain SET ROLE <role>.
    SetRoleStatement(SharedHandle handle, QString role, QString password, QString parameter)
        : handle_(std::move(handle)),
          role_(std::move(role)),
          password_(std::move(password)),
          parameter_(std::move(parameter)) {}
    ~SetRoleStatement() override { password_.fill(QLatin1Char('\0')); }

    void execute(const std::vector<driver::BindValue>& params) override {
        ServerExtension* ext = serverExtension();
        if (!ext)
            throw Error(
                QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role_),
                1924);
        // Works on a copy, so that blanking it below leaves password_ for another execution.
        QString password = password_;
        // A parameter bound as Null or Unknown, or not bound at all, leaves the password empty and
        // ends in ORA-01979 below. If a name is bound twice, the last usable value wins.
        if (!parameter_.isEmpty()) {
            password.clear();
            for (const driver::BindValue& p : params)
                if (p.name == parameter_ && p.type != ParamType::Null &&
                    p.type != ParamType::Unknown)
                    password = p.value.toString();
        }
        try {
            // Only the parameter form insists on a password; without one in the statement, the
            // empty string goes to setRole, which decides.
            if (!parameter_.isEmpty() && password.isEmpty())
                throw Error(QStringLiteral("ORA-01979: missing or invalid password for role '%1'")
                                .arg(role_),
                            1979);
            const ServerCodeScope serverCode(handle_->context.state);
            ext->setRole(handle_->db(), handle_->context.state, role_, password);
        } catch (const Error&) {
            // An Error keeps its own code and text; any other exception is replaced below by
            // ORA-01979, so its text does not reach the caller.
            password.fill(QLatin1Char('\0'));
            throw;
        } catch (const std::exception&) {
            password.fill(QLatin1Char('\0'));
            throw Error(
                QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role_),
                1979);
        }
        password.fill(QLatin1Char('\0'));
    }

private:
    SharedHandle handle_;
    QString role_;
    QString password_;   // a literal password
    QString parameter_;  // or the name of the parameter that holds it, in capitals
};

class TransactionEnd : public ControlStatement {
public:
    TransactionEnd(SharedHandle handle, bool commit)
        : handle_(std::move(handle)), commit_(commit) {}
    void execute(const std::vector<driver::BindValue>&) override {
        // Nonzero means that no transaction is open, where SQLite would answer COMMIT or ROLLBACK
        // with an error.
        if (sqlite3_get_autocommit(handle_->db())) return;
        if (sqlite3_exec(handle_->db(), commit_ ? "COMMIT" : "ROLLBACK", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            throwSqliteError(handle_->db());
    }

private:
    SharedHandle handle_;
    bool commit_;
};

}  // namespace

// With a column count of 0 no index is valid, and a reference must refer to something, so this
// throws.
const driver::ColumnInfo& ControlStatement::column(int) const {
    throw Error(QStringLiteral("The statement returns no columns"));
}

std::unique_ptr<driver::Statement> makeSetRole(SharedHandle handle,
                                               const std::vector<dialect::Token>& tokens) {
    const std::vector<const dialect::Token*> sig = significant(tokens);
    if (sig.size() < 2 || !sig[0]->isWord(QLatin1StringView("SET")) ||
        !sig[1]->isWord(QLatin1StringView("ROLE")))
        return nullptr;
    const bool roleOk = sig.size() >= 3 && (sig[2]->kind == dialect::TokenKind::Word ||
                                            sig[2]->kind == dialect::TokenKind::Quoted);
    if (roleOk && sig.size() == 3)
        return std::make_unique<SetRoleStatement>(std::move(handle), nameOf(*sig[2]), QString(),
                                                  QString());
    // Exactly six tokens, as in SET ROLE r IDENTIFIED BY :p; anything after the password makes the
    // statement fail.
    const bool identified =
        roleOk && sig.size() == 6 && sig[3]->isWord(QLatin1StringView("IDENTIFIED")) &&
        sig[4]->isWord(QLatin1StringView("BY")) &&
        (sig[5]->kind == dialect::TokenKind::Word || sig[5]->kind == dialect::TokenKind::Quoted ||
         sig[5]->kind == dialect::TokenKind::Number ||
         sig[5]->kind == dialect::TokenKind::Parameter);
    // The message names no part of the statement: it may hold a password.
    if (!identified)
        throw Error(QStringLiteral("ORA-00933: SET ROLE command not properly ended"), 933);
    // Capitals, because execute compares this name exactly with the names of the bound values.
    if (sig[5]->kind == dialect::TokenKind::Parameter)
        return std::make_unique<SetRoleStatement>(std::move(handle), nameOf(*sig[2]), QString(),
                                                  dialect::parameterName(*sig[5]).toUpper());
    return std::make_unique<SetRoleStatement>(std::move(handle), nameOf(*sig[2]), nameOf(*sig[5]),
                                              QString());
}

std::unique_ptr<driver::Statement> makeTransactionEnd(SharedHandle handle,
                                                      const std::vector<dialect::Token>& tokens) {
    const std::vector<const dialect::Token*> sig = significant(tokens);
    // ROLLBACK TO SAVEPOINT s has four tokens, so it is not taken for a full rollback.
    if (sig.empty() || sig.size() > 2) return nullptr;
    const bool commit = sig[0]->isWord(QLatin1StringView("COMMIT"));
    if (!commit && !sig[0]->isWord(QLatin1StringView("ROLLBACK"))) return nullptr;
    if (sig.size() == 2 && !sig[1]->isWord(QLatin1StringView("WORK"))) return nullptr;
    return std::make_unique<TransactionEnd>(std::move(handle), commit);
}

}  // namespace db::sqlite
