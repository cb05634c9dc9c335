// Opening a file in a desktop program: stand-in programs on PATH record the arguments they get.
#include "ui/desktop_open.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "scoped_env.h"

namespace {

const QString kSpreadsheet =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

class UiDesktopOpen : public ::testing::Test {
protected:
    // A stand-in program running `body`; by default it records its arguments, each ended by
    // a NUL byte, in <name>.args.
    void addProgram(const QString& name, QByteArray body = {}) {
        const QString path = bin.filePath(name);
        if (body.isEmpty())
            body = "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" +
                   QFile::encodeName(bin.filePath(name + ".args")) + "'; done";
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body + "\n");
        script.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The arguments `name` was started with, once it has written them.
    QStringList argumentsOf(const QString& name) {
        QFile log(bin.filePath(name + ".args"));
        if (!QTest::qWaitFor([&] { return log.exists() && log.size() > 0; }, 10000)) return {};
        QTest::qWait(50);  // the last argument of the loop
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        QStringList args = QString::fromLocal8Bit(log.readAll()).split(QChar(0));
        args.removeLast();
        return args;
    }

    QTemporaryDir bin;
    QTemporaryDir work;
    testsupport::ScopedEnv path{"PATH", QFile::encodeName(bin.path())};
};

TEST_F(UiDesktopOpen, TheDesktopsProgramGetsThePathAsOneArgument) {
    addProgram("xdg-mime", "echo libreoffice-calc.desktop");
    addProgram("xdg-open");
    addProgram("localc");
    const QString name = QStringLiteral("fretes 'março\" ; rm -rf x $(touch invadido) `id`.xlsx");
    const QString file = QDir(work.path()).filePath(name);
    ASSERT_TRUE(ui::openWithDesktopProgram(file, kSpreadsheet, {"localc"}));
    EXPECT_EQ(argumentsOf("xdg-open"), QStringList{file});
    EXPECT_FALSE(QFile::exists(bin.filePath("localc.args")));
    EXPECT_FALSE(QFile::exists("invadido"));
    EXPECT_FALSE(QFile::exists(QDir(work.path()).filePath("invadido")));
}

TEST_F(UiDesktopOpen, WithoutADefaultProgramTheFallbackOpensAnAbsolutePath) {
    addProgram("xdg-mime", "exit 0");  // no default program for the type
    addProgram("xdg-open");
    addProgram("localc");
    // a relative name beginning with "-" must not reach the program as an option
    const QDir saved = QDir::current();
    QDir::setCurrent(work.path());
    const bool started = ui::openWithDesktopProgram("-n planilha.xlsx", kSpreadsheet, {"localc"});
    QDir::setCurrent(saved.path());
    ASSERT_TRUE(started);
    EXPECT_EQ(argumentsOf("localc"), QStringList{QDir(work.path()).filePath("-n planilha.xlsx")});
    EXPECT_FALSE(QFile::exists(bin.filePath("xdg-open.args")));
}

TEST_F(UiDesktopOpen, NothingToStartIsAFailure) {
    EXPECT_FALSE(ui::openWithDesktopProgram(work.filePath("a.xlsx"), kSpreadsheet, {"localc"}));
}

}  // namespace
