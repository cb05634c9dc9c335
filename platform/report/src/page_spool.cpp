/*
 * Stores bytes in a temporary file and reads them back by position. The constructor tries the
 * folders in turn until one lets it open a file. append() then writes at size_ and read() at the
 * offset it is given, both with positioned calls, so neither depends on the descriptor's own file
 * position.
 */
#include "page_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>

#include "report/error.h"

namespace report {
namespace {

bool isFolder(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

// An open file without a name in `folder`, or -1 with errno set.
int openUnnamed(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // Only these three errors lead to the named fallback; another one, such as EACCES, goes back
    // to the caller in errno.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // no O_TMPFILE on this file system: the name goes before anything is written
    QByteArray name = dir + "/report-XXXXXX.spool";
    // The 6 is the length of ".spool", the part after the XXXXXX that mkostemps replaces.
    const int named = ::mkostemps(name.data(), 6, O_CLOEXEC);
    if (named < 0) return -1;
    if (::unlink(name.constData()) != 0) {
        // close() may change errno, which the caller reads.
        const int error = errno;
        ::close(named);
        errno = error;
        return -1;
    }
    return named;
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QStringList PageSpool::folders() {
    QStringList found;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() && !qEnvironmentVariableIsEmpty("HOME"))
        cache = qEnvironmentVariable("HOME") + QStringLiteral("/.cache");
    for (const QString& folder : {runtime, cache, QDir::tempPath()})
        if (isFolder(folder) && !found.contains(folder)) found << folder;
    return found;
}

PageSpool::PageSpool() {
    // Reported when there is no folder to try; otherwise the error of the last folder tried is.
    int error = ENOENT;
    for (const QString& folder : folders()) {
        fd_ = openUnnamed(folder);
        if (fd_ >= 0) return;
        error = errno;
    }
    throw Error(QStringLiteral("Cannot create the report's page file: %1").arg(systemError(error)));
}

PageSpool::~PageSpool() {
    if (fd_ >= 0) ::close(fd_);
}

void PageSpool::append(const char* data, qint64 size) {
    // A write may be short, so size_ advances by what was really written and the loop goes on with
    // the rest.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, data, static_cast<size_t>(size), size_);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk.
        if (n <= 0)
            throw Error(QStringLiteral("Cannot write the report's page file: %1")
                            .arg(systemError(n < 0 ? errno : ENOSPC)));
        data += n;
        size -= n;
        size_ += n;
    }
}

QByteArray PageSpool::read(qint64 offset, qint64 size) const {
    QByteArray out(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the file ended before the requested bytes were read.
        if (n <= 0) throw Error(QStringLiteral("Cannot read the report's page file"));
        done += n;
    }
    return out;
}

}  // namespace report
