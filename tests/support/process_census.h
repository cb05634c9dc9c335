// A census of what a run of the library may leave behind: open file descriptors, top-level
// widgets, the engine's open data sets and the override cursor. Two censuses compare equal when
// nothing was left; difference() says in words what was. Header-only; its users link Qt Widgets
// and the engine.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "db/census.h"

namespace testsupport {

struct ProcessCensus {
    QStringList descriptors;      // what each open descriptor points at, sorted
    QStringList topLevelWidgets;  // "Class objectName", sorted; hidden ones included
    QStringList openDataSets;     // the engine's open queries, in order of opening
    bool overrideCursor = false;  // an application override cursor (the hourglass) is set

    // Released windows are deleted first (deferred deletes run), as the event loop would.
    static ProcessCensus take() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProcessCensus census;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd :
             fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            // The listing's own descriptor is gone by the time its target is read.
            if (!target.isEmpty() && target != fds.absolutePath()) census.descriptors << target;
        }
        census.descriptors.sort();
        for (const QWidget* widget : QApplication::topLevelWidgets())
            census.topLevelWidgets << QStringLiteral("%1 %2").arg(
                QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        census.topLevelWidgets.sort();
        census.openDataSets = db::openDataSets();
        census.overrideCursor = QApplication::overrideCursor() != nullptr;
        return census;
    }

    bool operator==(const ProcessCensus&) const = default;

    // What this census has more or less than `before`, one item a line; empty when equal.
    QString difference(const ProcessCensus& before) const {
        QStringList lines;
        const auto compare = [&lines](const char* what, QStringList was, QStringList now) {
            for (const QString& item : now)
                if (!was.removeOne(item)) lines << QStringLiteral("+ %1: %2").arg(what, item);
            for (const QString& item : was) lines << QStringLiteral("- %1: %2").arg(what, item);
        };
        compare("descriptor", before.descriptors, descriptors);
        compare("top-level widget", before.topLevelWidgets, topLevelWidgets);
        compare("open data set", before.openDataSets, openDataSets);
        if (overrideCursor != before.overrideCursor)
            lines << QStringLiteral("override cursor: %1 -> %2")
                         .arg(before.overrideCursor ? "set" : "none",
                              overrideCursor ? "set" : "none");
        return lines.join(QLatin1Char('\n'));
    }
};

}  // namespace testsupport
