// The report libraries inside a shared object that is loaded, used and unloaded repeatedly:
// after each dlclose nothing of it stays mapped (no GNU unique symbol, no thread-local
// destructor or anything else pins it), as the plug-in that links them requires.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool probeMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libreport_unload_probe.so");
}

TEST(ReportUnload, LibraryIsUnmappedAfterEachCycle) {
    QTemporaryDir dir;
    const QByteArray pdf = dir.filePath(QStringLiteral("probe.pdf")).toUtf8();
    const int widgetsBefore = QApplication::allWidgets().size();
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        void* library = dlopen(REPORT_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        using Run = int (*)(const char*);
        const auto run = reinterpret_cast<Run>(dlsym(library, "reportProbeRun"));
        ASSERT_NE(run, nullptr);
        // nothing of the report libraries is exported
        EXPECT_EQ(dlsym(library, "_ZN6report8generateERNS_6ReportE"), nullptr);
        EXPECT_GE(run(pdf.constData()), 2);
        EXPECT_TRUE(QFile::exists(QString::fromUtf8(pdf)));
        QFile::remove(QString::fromUtf8(pdf));
        ASSERT_EQ(dlclose(library), 0);
        EXPECT_FALSE(probeMapped());
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    }
}

}  // namespace
