// The soak: 200 host cycles of the plug-in in one process (load, DBSync, the headless report
// run, a modal and a modeless report window closed by the host, LibExit, unload). From cycle 20
// on, every 20th cycle leaves exactly the descriptors, top-level widgets and open data sets that
// cycle 20 left. Resident memory is measured in bench/plugin (ASan's quarantine inflates it).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plugin_cycle.h"
#include "plugin_fixture.h"
#include "process_census.h"

namespace {

TEST(HostSoak, TwoHundredCyclesLeaveNothingBehind) {
    plugin_test::Server server(1);
    plugin_test::loadFreightMonth(server.directory());

    QTemporaryDir out;
    const QByteArray pdf = out.filePath(QStringLiteral("relatorio.pdf")).toUtf8();
    testsupport::PluginCycle cycle;
    cycle.pluginPath = plugin_test::buildDir() + "/lib/libfrete_compra.so";
    cycle.hostHandle = server.hostHandle();
    cycle.writeHandOver = [&server] {
        int position = 0;
        for (const auto& [name, value] : {std::pair{"SERVER NAME", server.directory()},
                                          {"USER NAME", plugin_test::kUser},
                                          {"PASSWORD", plugin_test::kPassword},
                                          {"LANGUAGE", QStringLiteral("2")},
                                          {"DEFAULT COMPANY", QStringLiteral("1")}})
            server.addHandOverRow(QStringLiteral("*BDE*") + name, value, ++position);
    };
    cycle.request = testsupport::PluginCycle::marchToPdf(pdf.constData());

    constexpr int kCycles = 200, kFirstCheckpoint = 20, kEvery = 20;
    testsupport::ProcessCensus baseline;
    for (int n = 1; n <= kCycles; ++n) {
        SCOPED_TRACE(n);
        QFile::remove(QString::fromUtf8(pdf));
        try {
            cycle.run();
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(pdf)));
        ASSERT_EQ(server.handOverRowCount(), 0);
        if (n < kFirstCheckpoint || n % kEvery != 0) continue;
        const testsupport::ProcessCensus census = testsupport::ProcessCensus::take();
        if (n == kFirstCheckpoint) {
            baseline = census;
            // The census counts something: the host's server files are open.
            EXPECT_FALSE(baseline.descriptors.isEmpty());
        } else {
            ASSERT_TRUE(census == baseline) << qPrintable(census.difference(baseline));
        }
    }
    EXPECT_TRUE(baseline.openDataSets.isEmpty()) << qPrintable(baseline.openDataSets.join('\n'));
}

}  // namespace
