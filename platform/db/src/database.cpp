#include <QHash>
#include <algorithm>

#include "db/db.h"
#include "db/driver.h"

namespace db {

namespace {
QHash<QString, Database*>& aliasRegistry() {
    static QHash<QString, Database*> registry;
    return registry;
}

QString aliasKey(const QString& alias) {
    return alias.trimmed().toCaseFolded();
}

Session& sessionNamed(const QString& name) {
    Session* session = Session::find(name);
    if (!session) throw Error(QStringLiteral("Session \"%1\" not found").arg(name));
    return *session;
}
}  // namespace

Database::Database(const QString& alias) : alias_(alias) {
    aliasRegistry().insert(aliasKey(alias_), this);
}

Database::~Database() {
    try {
        close();
    } catch (...) {  // a destructor must not throw; the connection is gone either way
    }
    auto& registry = aliasRegistry();
    const auto it = registry.find(aliasKey(alias_));
    if (it != registry.end() && it.value() == this) registry.erase(it);
}

Database* Database::find(const QString& alias) {
    return aliasRegistry().value(aliasKey(alias), nullptr);
}

void Database::setParams(const ParamList& params) {
    if (connected())
        throw Error(
            QStringLiteral(
                "Cannot change the parameters of database \"%1\" while it is connected or attached")
                .arg(alias_));
    params_ = params;
}

void Database::attach(Handle handle) {
    close();
    if (handle == 0 || !sessionNamed(sessionName_).owns(handle))
        throw Error(QStringLiteral("Database handle owned by a different session"));
    handle_ = handle;
    ownsConnection_ = false;
}

void Database::detach() {
    if (!attached()) return;
    closeDataSets();
    handle_ = 0;
}

void Database::open() {
    if (connected()) return;
    Session& session = sessionNamed(sessionName_);
    handle_ = session.open(params_);
    ownsConnection_ = true;
    // A failing handler leaves the connection open; the error reaches whoever connected.
    if (afterConnect) afterConnect(*this);
}

void Database::close() {
    closeDataSets();
    if (ownsConnection_ && handle_ != 0) {
        if (Session* session = Session::find(sessionName_)) session->close(handle_);
    }
    handle_ = 0;
    ownsConnection_ = false;
}

void Database::closeDataSets() {
    // Closing a query unregisters it; iterate over a copy.
    const std::vector<Query*> open = dataSets_;
    for (Query* query : open) query->close();
}

driver::Connection& Database::connection() {
    // A connection of its own that the server dropped is replaced by a new login; the host's
    // connection, when attached, is the host's to restore. Data sets stay open: kept rows need no
    // connection, and one still streaming from the lost connection fails at its next row.
    if (connected() && ownsConnection_) {
        Session& session = sessionNamed(sessionName_);
        if (session.connection(handle_).lost()) {
            session.close(handle_);
            handle_ = 0;
            ownsConnection_ = false;
        }
    }
    if (!connected()) open();
    return sessionNamed(sessionName_).connection(handle_);
}

void Database::registerDataSet(Query* query) {
    if (std::find(dataSets_.begin(), dataSets_.end(), query) == dataSets_.end())
        dataSets_.push_back(query);
}

void Database::unregisterDataSet(Query* query) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), query), dataSets_.end());
}

}  // namespace db
