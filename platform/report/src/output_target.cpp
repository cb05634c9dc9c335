#include "report/output_target.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "report/error.h"

namespace report {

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
