// A program run to its end by a test: its exit status and what it printed. A run that does not
// end in time is killed and fails the test. Header-only; its users link Qt Core and GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ChildResult {
    int exitCode = -1;  // -1: crashed or killed
    QString out, err;
};

inline ChildResult runChild(const QString& program, const QStringList& args,
                            const QProcessEnvironment& environment, const QByteArray& input = {},
                            int timeoutMs = 300000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.write(input);
    process.closeWriteChannel();
    ChildResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace testsupport
