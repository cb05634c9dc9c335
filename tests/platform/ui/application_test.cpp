// The application object: ownership of what it creates and the hidden main window.
#include "ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <vector>

namespace {

// Recorders append their id to a shared log as they die, so the log's order shows how the
// application object destroys what it owns. The other tests cover the window made on demand, the
// single-instance rule and the program's folder.
class Recorder : public QObject {
public:
    Recorder(std::vector<int>& log, int id) : log_(log), id_(id) {}
    ~Recorder() override { log_.push_back(id_); }

private:
    std::vector<int>& log_;
    int id_;
};

TEST(UiApplication, DestroysWhatItOwnsNewestFirstAndSkipsWhatIsGone) {
    // Declared outside the inner scope because the recorders hold a reference to it and write to
    // it while the application is being destroyed.
    std::vector<int> destroyed;
    {
        ui::Application app;
        app.create<Recorder>(destroyed, 1);
        auto* second = app.create<Recorder>(destroyed, 2);
        app.create<Recorder>(destroyed, 3);
        // Logs 2 at once; the end of the scope then adds 3 and 1, without touching the dead object
        // again.
        delete second;
    }
    EXPECT_EQ(destroyed, (std::vector<int>{2, 3, 1}));
}

TEST(UiApplication, UsesTheRunningQtApplicationAndCreatesItsWindowOnDemand) {
    ui::Application app;
    EXPECT_FALSE(app.ownsQtApplication());  // the test main already runs one
    EXPECT_EQ(ui::Application::instance(), &app);
    EXPECT_FALSE(app.hasMainWindow());
    QWidget& window = app.mainWindow();
    EXPECT_TRUE(app.hasMainWindow());
    EXPECT_EQ(&app.mainWindow(), &window);
    EXPECT_FALSE(window.isVisible());
}

TEST(UiApplication, OnlyOneAtATime) {
    ui::Application app;
    // The first application is still alive here, which is what makes the second constructor throw.
    EXPECT_THROW(ui::Application second, std::logic_error);
}

TEST(UiApplication, HostExecutableDirIsTheProgramsFolder) {
    EXPECT_EQ(ui::hostExecutableDir(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

}  // namespace
