#include "report/output_target.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "report/error.h"

namespace report {

QString expandPathMacros(const QString& path) {
    // Only the macro is rewritten, with the Windows separator written right after it: any
    // other backslash is part of a name the user gave.
    const QLatin1String macro("($MyDocuments)");
    QString out;
    qsizetype from = 0;
    for (qsizetype at; (at = path.indexOf(macro, from, Qt::CaseInsensitive)) >= 0;) {
        out += path.mid(from, at - from);
        out += QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        from = at + macro.size();
        if (from < path.size() && path[from] == u'\\') {
            out += u'/';
            ++from;
        }
    }
    out += path.mid(from);
    return out;
}

void ensureDocumentsFolderFor(const QString& path) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || path.trimmed().isEmpty()) return;
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(QFileInfo(documents).absoluteFilePath()))
        return;
    QDir().mkpath(documents);  // a failure shows when the file is written
}

void refuseNonRegularTarget(const QString& path) {
    struct stat st {};
    // stat follows a link: a link to /dev/null is a device, not a file to replace
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return;
    if (S_ISREG(st.st_mode)) return;
    const QString what = S_ISDIR(st.st_mode)    ? QStringLiteral("a directory")
                         : S_ISCHR(st.st_mode)  ? QStringLiteral("a character device")
                         : S_ISBLK(st.st_mode)  ? QStringLiteral("a block device")
                         : S_ISFIFO(st.st_mode) ? QStringLiteral("a FIFO")
                         : S_ISSOCK(st.st_mode) ? QStringLiteral("a socket")
                                                : QStringLiteral("a special file");
    throw Error(
        QStringLiteral("Cannot write \"%1\": it is %2, not a regular file").arg(path, what));
}

}  // namespace report
