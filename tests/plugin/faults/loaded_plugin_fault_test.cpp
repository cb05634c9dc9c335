// The engine's fault switch reaches the statements of the plug-in loaded with dlopen: the
// engine is one shared library, so the host's switch is the plug-in's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "db/fault_injection.h"
#include "host/exports.h"
#include "plugin_fixture.h"

namespace {

TEST(LoadedPluginFaults, TheHostsSwitchCountsAndFailsThePluginsStatements) {
    plugin_test::Server server;
    void* library =
        dlopen((plugin_test::buildDir() + "/lib/libfrete_compra.so").toUtf8().constData(),
               RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto dbSync = reinterpret_cast<DBSyncEntry>(dlsym(library, "DBSync"));
    const auto libExit = reinterpret_cast<LibExitEntry>(dlsym(library, "LibExit"));
    ASSERT_NE(dbSync, nullptr);
    ASSERT_NE(libExit, nullptr);

    server.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    db::faults::failStatement(2);  // the delete of the hand-over rows
    try {
        dbSync(0, server.hostHandle(), 0);
        ADD_FAILURE() << "DBSync must fail";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), db::faults::kDefaultMessage);
    }
    EXPECT_EQ(db::faults::executedStatements(), 2);
    EXPECT_EQ(server.handOverRowCount(), 1);  // the rows stay for the next hand-over

    db::faults::reset();
    dbSync(0, server.hostHandle(), 0);
    EXPECT_EQ(db::faults::executedStatements(), 2);
    EXPECT_EQ(server.handOverRowCount(), 0);
    libExit();
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
