// The shared library as the host uses it: dlopen, DBSync, LibExit, dlclose, repeatedly; after
// each cycle nothing of it stays mapped. Run under the leak checker for the leak part.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "host/exports.h"
#include "plugin_fixture.h"

namespace {

QString pluginPath() {
    return plugin_test::buildDir() + "/lib/libfrete_compra.so";
}

// Looks for the library's file name among the mappings the kernel lists for this process. A zero
// from `dlclose` only says that the reference was dropped; the object can stay mapped all the
// same.
bool pluginMapped() {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("libfrete_compra.so");
}

// `dlsym` returns an untyped address, so nothing checks the cast: `Entry` has to match the
// exported function's real signature. An unknown name gives null.
template <typename Entry>
Entry entry(void* library, const char* name) {
    return reinterpret_cast<Entry>(dlsym(library, name));
}

TEST(HostPluginLoad, LoadSyncExitUnloadRepeatedly) {
    plugin_test::Server server;
    const int widgetsBefore = QApplication::allWidgets().size();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // RTLD_NOW resolves every function symbol here, so a missing one fails the load and not
        // some later call. RTLD_LOCAL keeps the library's symbols from serving objects loaded
        // afterwards.
        void* library = dlopen(pluginPath().toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto dbSync = entry<DBSyncEntry>(library, "DBSync");
        const auto libExit = entry<LibExitEntry>(library, "LibExit");
        ASSERT_NE(dbSync, nullptr);
        ASSERT_NE(entry<ExFRelFreteCompraEntry>(library, "Ex_F_Rel_Frete_Compra"), nullptr);
        ASSERT_NE(libExit, nullptr);
        // Nothing of ours besides the entries is exported.
        EXPECT_EQ(dlsym(library, "_ZN4host11libraryLoadEv"), nullptr);
        EXPECT_EQ(dlsym(library, "_Z10NomeEmpresad"), nullptr);

        server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
        dbSync(0, server.hostHandle(), 0);
        EXPECT_EQ(server.handOverRowCount(), 0);
        libExit();
        libExit();
        // The entry pointers are dead after this call, which is why each cycle looks them up
        // again.
        ASSERT_EQ(dlclose(library), 0);
        EXPECT_FALSE(pluginMapped());
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    }
}

TEST(HostPluginLoad, ErrorsOfAnEntryReachTheHost) {
    void* library = dlopen(pluginPath().toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    db::Session other("Other host");
    plugin_test::Server server;
    // The handle is valid but was opened by the session `other`, which is what `DBSync` refuses.
    const db::Handle foreign = other.open(plugin_test::loginParams(server.directory()));
    try {
        entry<DBSyncEntry>(library, "DBSync")(0, foreign, 0);
        ADD_FAILURE() << "DBSync must fail";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Database handle owned by a different session");
    }
    // The catch block has ended by now, so the exception raised inside the library was destroyed
    // while the library's code was still mapped.
    entry<LibExitEntry>(library, "LibExit")();
    ASSERT_EQ(dlclose(library), 0);
    other.close(foreign);
}

// A Qt application object is process-wide, so a host without one needs a process of its own.
TEST(HostPluginLoad, WorksInAHostWithoutAQtApplication) {
    QTemporaryDir dir;
    QProcess host;
    host.start(plugin_test::buildDir() + "/tests-bin/bare_host",
               {pluginPath(), dir.filePath("server")});
    // Allows two minutes, as the default wait of QProcess is 30 seconds. The exit status and code
    // mean nothing until the process has ended.
    ASSERT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(host.readAllStandardOutput().startsWith("ok"));
}

}  // namespace
