// Compares produced text with a checked-in reference file. A mismatch fails with a unified diff
// (reference, then actual) and says how to accept a deliberate change.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

namespace testsupport {

inline ::testing::AssertionResult matchesReference(const QByteArray& actual,
                                                   const QString& referencePath,
                                                   const char* regenerate) {
    QFile reference(referencePath);
    if (!reference.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "cannot read " << referencePath.toStdString();
    if (reference.readAll() == actual) return ::testing::AssertionSuccess();

    QTemporaryFile produced;
    if (!produced.open() || produced.write(actual) != actual.size() || !produced.flush())
        return ::testing::AssertionFailure() << "cannot write the produced text for diff";
    QProcess diff;
    diff.start(
        QStringLiteral("diff"),
        {QStringLiteral("-u"), QStringLiteral("--label"), QStringLiteral("reference"),
         QStringLiteral("--label"), QStringLiteral("actual"), referencePath, produced.fileName()});
    diff.waitForFinished();
    // Enough of the diff to see what changed, not a flood.
    const QList<QByteArray> lines = diff.readAllStandardOutput().split('\n');
    constexpr qsizetype kShown = 80;
    QByteArray shown = lines.mid(0, kShown).join('\n');
    if (lines.size() > kShown)
        shown += "\n... " + QByteArray::number(lines.size() - kShown) + " more diff lines";
    return ::testing::AssertionFailure()
           << referencePath.toStdString() << " differs from the produced text; if the change is "
           << "deliberate, regenerate it with: " << regenerate << "\n"
           << shown.toStdString();
}

}  // namespace testsupport
