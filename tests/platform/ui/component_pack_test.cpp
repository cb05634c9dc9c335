// The component pack's deferred library start-up and its clean-ups.
#include "ui/component_pack.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Two modules append to one string from their start and clean-up callbacks, so the string records
// which callbacks ran and in what order.
TEST(UiComponentPack, StartsInOrderCleansUpLastFirstAndOnlyOnce) {
    ui::ComponentPack& pack = ui::ComponentPack::instance();
    QString log;
    pack.registerModule(
        "A", [&] { log += "+A"; }, [&] { log += "-A"; });
    pack.registerModule(
        "B", [&] { log += "+B"; }, [&] { log += "-B"; });
    EXPECT_EQ(log, "");  // deferred until the library asks
    pack.startLibrary();
    EXPECT_EQ(log, "+A+B");
    EXPECT_TRUE(pack.cleanupPending());
    // An exact match, so it also needs no other module to have been started in this process.
    EXPECT_EQ(pack.startedModules(), QStringList({"A", "B"}));
    pack.endLibrary();
    EXPECT_EQ(log, "+A+B-B-A");
    EXPECT_FALSE(pack.cleanupPending());
    // Nothing is pending any more, so a repeated end leaves the log unchanged.
    pack.endLibrary();
    EXPECT_EQ(log, "+A+B-B-A");
}

}  // namespace
