// A host process that runs no Qt application of its own: loads the plug-in, hands its
// connection over, opens a modeless report, releases and unloads. Usage: bare_host PLUGIN DIR
#include <dlfcn.h>

#include <QFile>
#include <cstdio>

#include "db/db.h"
#include "host/exports.h"
#include "server/admin.h"
#include "server/embedded_server.h"

namespace {

// Returns the exit code so that callers can report and leave in one statement.
int fail(const char* what) {
    std::fprintf(stderr, "bare_host: %s\n", what);
    return 1;
}

// Works only while main's Bare_Host database is attached, as the query finds its connection by
// that name. Without a parameter name the value is ignored.
void exec(const QString& sql, const QString& name = {}, const QString& value = {}) {
    db::Query query;
    query.setDatabaseName(QStringLiteral("Bare_Host"));
    query.setSql({sql});
    if (!name.isEmpty()) query.paramByName(name).setAsString(value);
    query.execSQL();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: bare_host PLUGIN DIR");
    server::installEmbeddedServer();
    try {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        server::provisionServer(dir, {"BARE", "senha", "ROLEPWD"}, server::HashCost::lowest());
        // This process opens the handle and closes it itself; the plug-in only borrows it in
        // between.
        const db::Handle handle = db::Session::defaultSession().open(
            db::ParamList(QStringList{"SERVER NAME=" + dir, "USER NAME=BARE", "PASSWORD=senha"}));
        {
            // The inner block destroys this database object before the handle is closed.
            db::Database host(QStringLiteral("Bare_Host"));
            host.attach(handle);
            // as the ERP's own connection: the role that grants the report's tables
            exec("SET ROLE VORKA_USER IDENTIFIED BY :password", "password", "ROLEPWD");
            exec(
                "insert into vorka.vorka_session (name, c_value, n_value) values "
                "('*BDE*LANGUAGE', :v, 1)",
                "v", "3");

            // RTLD_NOW resolves the plug-in's undefined functions here, so a missing one fails the
            // load and not a later call.
            void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
            if (!library) return fail(dlerror());
            // The connection is handed over before the report is opened, and LibExit runs before
            // dlclose, while the plug-in's code is still mapped.
            reinterpret_cast<DBSyncEntry>(dlsym(library, "DBSync"))(0, handle, 0);
            reinterpret_cast<ExFRelFreteCompraEntry>(dlsym(library, "Ex_F_Rel_Frete_Compra"))(0, 0);
            reinterpret_cast<LibExitEntry>(dlsym(library, "LibExit"))();
            if (dlclose(library) != 0) return fail(dlerror());
        }
        db::Session::defaultSession().close(handle);
        // A zero from dlclose only means that a reference was dropped; the library can stay
        // loaded, so the process's own mappings are searched.
        QFile maps("/proc/self/maps");
        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libfrete_compra.so"))
            return fail("the plug-in is still mapped");
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    std::puts("ok");
    return 0;
}
