// The page file behind a Document: a temporary file that has no name, so that nothing of a
// report (names, phone numbers, amounts) outlives the process, however the process ends.
// It is made in the user's runtime folder ($XDG_RUNTIME_DIR), else the cache folder, else the
// temporary folder: with O_TMPFILE where the file system has it, otherwise created and removed
// at once, before anything is written to it.
#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class PageSpool {
public:
    PageSpool();  // throws Error
    ~PageSpool();
    PageSpool(const PageSpool&) = delete;
    PageSpool& operator=(const PageSpool&) = delete;

    void append(const char* data, qint64 size);         // at the end; throws Error
    QByteArray read(qint64 offset, qint64 size) const;  // throws Error when cut short
    qint64 size() const { return size_; }

    // The folders tried, in order.
    static QStringList folders();

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace report
