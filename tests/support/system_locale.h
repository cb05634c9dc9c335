// A glibc locale for a child process: the system's own when installed, otherwise one built with
// localedef into a scratch directory that LOCPATH then names (a fresh system has only C).
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// Sets LC_ALL and LANG of `env` to `name` (such as "pt_BR.UTF-8"). When the system lacks that
// locale it is built under `scratch` and LOCPATH set; false when it could not be built.
inline bool useLocale(QProcessEnvironment& env, const QString& name, const QString& scratch) {
    env.insert(QStringLiteral("LC_ALL"), name);
    env.insert(QStringLiteral("LANG"), name);
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    list.waitForFinished();
    const QString wanted = name.toLower().replace(QLatin1String("utf-8"), QLatin1String("utf8"));
    for (const QString& line : QString::fromLocal8Bit(list.readAllStandardOutput()).split('\n'))
        if (line.trimmed().toLower() == wanted) return true;
    const QString target = QDir(scratch).filePath(name);
    QProcess define;
    define.start(QStringLiteral("localedef"),
                 {QStringLiteral("-i"), name.section(u'.', 0, 0), QStringLiteral("-f"),
                  QStringLiteral("UTF-8"), target});
    define.waitForFinished(120000);
    if (!QDir(target).exists(QStringLiteral("LC_NUMERIC"))) return false;
    env.insert(QStringLiteral("LOCPATH"), scratch);
    return true;
}

}  // namespace testsupport
