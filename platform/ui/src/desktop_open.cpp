/*
 * Opens a file in another program: xdg-open when the desktop has a default for the type, otherwise
 * the first fallback that starts. Asking for the default first keeps xdg-open from being launched
 * with nothing to hand the file to.
 */
#include "ui/desktop_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace ui {
namespace {

// Limits each wait, so a query that hangs can block the caller for two of them, about ten seconds.
constexpr int answerTimeoutMs = 5000;

// The desktop entry that opens `mimeType`, empty when none is set or xdg-mime is missing.
QString defaultProgramFor(const QString& mimeType) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) return QString();
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(answerTimeoutMs)) {
        query.kill();
        // Reaps the killed process before its QProcess is destroyed.
        query.waitForFinished(answerTimeoutMs);
        return QString();
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return QString();
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// True means the program was launched, not that it managed to show the file.
bool startWith(const QString& program, const QString& file) {
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) return false;
    return QProcess::startDetached(executable, {file});
}

}  // namespace

bool openWithDesktopProgram(const QString& path, const QString& mimeType,
                            const QStringList& fallbacks) {
    // Made absolute so that the argument does not depend on a working directory.
    const QString file = QFileInfo(path).absoluteFilePath();
    if (!defaultProgramFor(mimeType).isEmpty() && startWith(QStringLiteral("xdg-open"), file))
        return true;
    for (const QString& program : fallbacks)
        if (startWith(program, file)) return true;
    return false;
}

}  // namespace ui
