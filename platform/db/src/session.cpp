/*
 * Owns the open driver connections and hands them out by handle, and finds sessions by name
 * without regard to case. open() and openAdministrator() store a connection under a new handle,
 * connection() looks it up and close() destroys it. The registry holds plain pointers, which a
 * session adds in its constructor and removes in its destructor.
 */
#include <QHash>
#include <atomic>
#include <map>

#include "db/db.h"
#include "db/driver.h"

namespace db {

namespace {
// Handles are unique across every session of the process, so a handle of one session is
// never mistaken for one of another.
std::atomic<Handle> nextHandle{0x1000};

QHash<QString, Session*>& sessionRegistry() {
    static QHash<QString, Session*> registry;
    return registry;
}

QString sessionKey(const QString& name) {
    return name.toCaseFolded();
}
}  // namespace

struct Session::Impl {
    std::map<Handle, std::unique_ptr<driver::Connection>> connections;
};

Session& Session::defaultSession() {
    static Session session(QStringLiteral("Default"));
    return session;
}

Session* Session::find(const QString& name) {
    // An empty name means the default session, which this call creates on first use; the registry
    // would not hold it before that.
    if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 || name.isEmpty())
        return &defaultSession();
    return sessionRegistry().value(sessionKey(name), nullptr);
}

Session::Session(QString name) : name_(std::move(name)), impl_(std::make_unique<Impl>()) {
    // A second session of the same name replaces the first in the registry. Using the registry
    // here also builds it before the static default session is complete, so it still exists when
    // that session is destroyed.
    sessionRegistry().insert(sessionKey(name_), this);
}

Session::~Session() {
    auto& registry = sessionRegistry();
    const auto it = registry.find(sessionKey(name_));
    // The entry may by now belong to a later session of the same name, which has to stay findable.
    if (it != registry.end() && it.value() == this) registry.erase(it);
}

Handle Session::open(const ParamList& params) {
    // If opening throws, no handle is used up and nothing is stored.
    std::unique_ptr<driver::Connection> connection = driver::openConnection(params);
    const Handle handle = nextHandle.fetch_add(1);
    impl_->connections.emplace(handle, std::move(connection));
    return handle;
}

Handle Session::openAdministrator(const QString& server) {
    std::unique_ptr<driver::Connection> connection = driver::openAdministratorConnection(server);
    const Handle handle = nextHandle.fetch_add(1);
    impl_->connections.emplace(handle, std::move(connection));
    return handle;
}

void Session::close(Handle handle) {
    // An unknown handle is ignored. References obtained from connection() dangle afterwards.
    impl_->connections.erase(handle);
}

bool Session::owns(Handle handle) const {
    return impl_->connections.count(handle) != 0;
}

driver::Connection& Session::connection(Handle handle) const {
    const auto it = impl_->connections.find(handle);
    if (it == impl_->connections.end()) throw Error(QStringLiteral("Invalid database handle"));
    return *it->second;
}

}  // namespace db
