/*
 * Runs an anonymous block as a sequence of steps inside a savepoint. isAnonymousBlock tells a
 * block from a transaction's BEGIN; the constructor cuts the tokens into steps and keeps what has
 * to run, either as a procedure name with a SELECT for its arguments or as an SQL statement.
 * execute opens the savepoint and has runSteps work through the steps in order, adding up the rows
 * that SQL steps changed. A failing step undoes the whole block, and a busy database can make it
 * start over.
 */
#include "anonymous_block.h"

#include <chrono>
#include <thread>

#include "db/db.h"

namespace db::sqlite {

namespace {

// The result points into `tokens`, which must outlive it and stay unchanged. The constructor also
// relies on these addresses to find a token's position again.
std::vector<const dialect::Token*> significant(const std::vector<dialect::Token>& tokens) {
    std::vector<const dialect::Token*> sig;
    for (const dialect::Token& t : tokens)
        if (!t.isTrivia()) sig.push_back(&t);
    return sig;
}

// Joins the tokens of [from, to) with the whitespace and comments between them, so the text stays
// as written.
QString textOf(const std::vector<dialect::Token>& tokens, size_t from, size_t to) {
    QString text;
    for (size_t i = from; i < to && i < tokens.size(); ++i) text += tokens[i].text;
    return text;
}

Error blockError() {
    return Error(QStringLiteral("PLS-00103: malformed anonymous block; expected BEGIN ... END;"),
                 103);
}

void execSimple(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throwSqliteError(db);
}

}  // namespace

bool isAnonymousBlock(const std::vector<dialect::Token>& tokens) {
    const std::vector<const dialect::Token*> sig = significant(tokens);
    if (sig.empty() || !sig[0]->isWord(QLatin1StringView("BEGIN"))) return false;
    // A lone BEGIN, like BEGIN followed by ";" or a transaction word, starts a transaction and is
    // left to SQLite.
    if (sig.size() == 1) return false;
    const dialect::Token& next = *sig[1];
    return !(
        next.isSymbol(QLatin1StringView(";")) || next.isWord(QLatin1StringView("TRANSACTION")) ||
        next.isWord(QLatin1StringView("IMMEDIATE")) ||
        next.isWord(QLatin1StringView("EXCLUSIVE")) || next.isWord(QLatin1StringView("DEFERRED")));
}

BlockStatement::BlockStatement(SharedHandle handle, const std::vector<dialect::Token>& tokens)
    : handle_(std::move(handle)) {
    // Token positions of BEGIN and of the END closing the block.
    size_t begin = tokens.size(), end = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i)
        if (!tokens[i].isTrivia()) {
            begin = i;
            break;
        }
    // Searches backwards, past trivia and semicolons. The last remaining token must be END;
    // anything else leaves `end` unset and the block is refused.
    for (size_t i = tokens.size(); i-- > begin + 1;) {
        if (tokens[i].isTrivia() || tokens[i].isSymbol(QLatin1StringView(";"))) continue;
        if (tokens[i].isWord(QLatin1StringView("END"))) end = i;
        break;
    }
    if (begin >= tokens.size() || end >= tokens.size()) throw blockError();

    // Steps end at ";" outside parentheses.
    size_t stepStart = begin + 1;
    int depth = 0;
    // Runs up to and including END, so that tokens left over after the last ";" are noticed. BEGIN
    // p(1) END; fails for that reason.
    for (size_t i = begin + 1; i <= end; ++i) {
        const dialect::Token& t = tokens[i];
        if (t.isSymbol(QLatin1StringView("("))) ++depth;
        if (t.isSymbol(QLatin1StringView(")"))) --depth;
        if (i != end && !(depth == 0 && t.isSymbol(QLatin1StringView(";")))) continue;
        std::vector<dialect::Token> step(tokens.begin() + stepStart, tokens.begin() + i);
        stepStart = i + 1;
        const std::vector<const dialect::Token*> sig = significant(step);
        if (sig.empty()) continue;
        if (i == end) throw blockError();  // a step without its ";"
        // Neither needs to run. A COMMIT in particular would end the transaction and with it the
        // savepoint that execute still has to release.
        if (sig.size() == 1 && (sig[0]->isWord(QLatin1StringView("NULL")) ||
                                sig[0]->isWord(QLatin1StringView("COMMIT"))))
            continue;
        // name[.name...] [ ( arguments ) ] is a procedure call.
        size_t k = 0;
        QString name;
        // Reads a dotted name and stops after the first word without a following dot, leaving `k`
        // at the token behind it. A.B(1) gives the name A.B and `k` at the parenthesis.
        while (k < sig.size() && sig[k]->kind == dialect::TokenKind::Word) {
            name += sig[k]->text;
            if (k + 1 < sig.size() && sig[k + 1]->isSymbol(QLatin1StringView("."))) {
                name += QLatin1Char('.');
                k += 2;
            } else {
                ++k;
                break;
            }
        }
        // A call is either the name alone or the name directly followed by a parenthesised rest.
        // INSERT INTO t VALUES (1) is neither, since INTO follows its first word, and so becomes
        // an SQL step.
        const bool bare = k == sig.size() && !name.endsWith(QLatin1Char('.'));
        const bool withArguments = k + 1 < sig.size() && sig[k]->isSymbol(QLatin1StringView("(")) &&
                                   sig.back()->isSymbol(QLatin1StringView(")"));
        Step s;
        if (!name.isEmpty() && (bare || withArguments) &&
            !sig[0]->isWord(QLatin1StringView("DELETE"))) {
            s.procedure = name;
            if (withArguments) {
                // The argument list, evaluated in one SELECT with the block's parameters.
                size_t open = 0;
                while (&step[open] != sig[k]) ++open;
                // `sig` points into `step`, so comparing addresses finds both parentheses despite
                // trivia in between. `close` ends up one past the closing one: for p(1, 2) the
                // text taken is "1, 2".
                size_t close = step.size();
                while (&step[close - 1] != sig.back()) --close;
                const QString args = textOf(step, open + 1, close - 1);
                // Empty parentheses leave `arguments` null, because a SELECT without expressions
                // would not parse; the procedure is then called with no values.
                if (!args.trimmed().isEmpty())
                    s.arguments =
                        std::make_unique<SqlStatement>(handle_, QStringLiteral("SELECT ") + args);
            }
        } else {
            s.sql = std::make_unique<SqlStatement>(handle_, textOf(step, 0, step.size()));
        }
        steps_.push_back(std::move(s));
    }
}

BlockStatement::~BlockStatement() = default;

const driver::ColumnInfo& BlockStatement::column(int) const {
    throw Error(QStringLiteral("An anonymous block returns no columns"));
}

// Every step gets the block's full parameter list and the same `sysdate`, so the steps agree on
// the time.
void BlockStatement::runSteps(const std::vector<driver::BindValue>& params,
                              const QByteArray& sysdate) {
    ServerExtension* ext = serverExtension();
    for (Step& step : steps_) {
        if (step.sql) {
            step.sql->run(params, sysdate);
            changes_ += step.sql->rowsAffected();
            step.sql->close();
            continue;
        }
        std::vector<QVariant> args;
        // The arguments are the columns of one row. They are collected and the SELECT is closed
        // before the procedure starts.
        if (step.arguments) {
            step.arguments->run(params, sysdate);
            for (int i = 0; i < step.arguments->columnCount(); ++i) {
                QVariant v = step.arguments->value(i);
                args.push_back(v);
            }
            step.arguments->close();
        }
        bool known = false;
        if (ext) {
            try {
                // Covers the procedure call alone and ends with it, also when it throws; the
                // argument SELECT has run outside it.
                const ServerCodeScope serverCode(handle_->context.state);
                known =
                    ext->callProcedure(handle_->db(), handle_->context.state, step.procedure, args);
            } catch (const Error&) {
                // Passed on unchanged, because execute reads the code to tell a busy database from
                // other faults.
                throw;
            } catch (const std::exception& e) {
                throw Error(QString::fromUtf8(e.what()));
            }
        }
        // Reached both when the extension does not know the name and when there is no extension.
        if (!known)
            throw Error(QStringLiteral("PLS-00201: identifier '%1' must be declared")
                            .arg(step.procedure.toUpper()),
                        201);
    }
}

void BlockStatement::execute(const std::vector<driver::BindValue>& params) {
    // Outside a transaction the block's savepoint is one of its own. A step that writes after
    // a step that read finds the lock taken or its snapshot outdated, and SQLite fails at once
    // (waiting could deadlock); the block is then undone and run again until it gets through,
    // for as long as a single statement would wait.
    const bool ownTransaction = sqlite3_get_autocommit(handle_->db()) != 0;
    // Set once before the loop, so the five seconds bound all attempts together. The time is
    // checked after a failure; an attempt already running is not cut short.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // An undone attempt must not leave its rows in the count.
        changes_ = 0;
        execSimple(handle_->db(), "SAVEPOINT vorka_block");
        try {
            runSteps(params, currentSysdate(handle_->db()));
        } catch (const Error& error) {
            // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE has to
            // follow. Their results are ignored so that the step's own error is the one reported.
            sqlite3_exec(handle_->db(), "ROLLBACK TO vorka_block", nullptr, nullptr, nullptr);
            sqlite3_exec(handle_->db(), "RELEASE vorka_block", nullptr, nullptr, nullptr);
            const bool busy = error.code() == SQLITE_BUSY || error.code() == SQLITE_BUSY_SNAPSHOT;
            // Within a caller's transaction a retry is pointless: undoing the savepoint gives up
            // neither that transaction's snapshot nor its locks, and its earlier work is not the
            // block's to undo.
            if (!ownTransaction || !busy || std::chrono::steady_clock::now() >= deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        } catch (...) {
            // Exceptions of other types are undone the same way, but not retried.
            sqlite3_exec(handle_->db(), "ROLLBACK TO vorka_block", nullptr, nullptr, nullptr);
            sqlite3_exec(handle_->db(), "RELEASE vorka_block", nullptr, nullptr, nullptr);
            throw;
        }
        // Commits if the savepoint opened the transaction; otherwise the changes become part of
        // the caller's transaction and share its fate.
        execSimple(handle_->db(), "RELEASE vorka_block");
        return;
    }
}

}  // namespace db::sqlite
