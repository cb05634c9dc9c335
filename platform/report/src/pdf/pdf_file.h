// A PDF file being written: numbered indirect objects, streams, the cross-reference table and the
// trailer. Object numbers can be reserved before their objects are written, so that objects may
// refer to ones written later. Output goes to a temporary file beside the target that replaces
// it only when everything was written: a failure leaves no partial file and keeps an old one.
// Every failure throws report::Error naming the file.
#pragma once

#include <QSaveFile>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace report::pdf {

class PdfFile {
public:
    explicit PdfFile(const QString& path);
    ~PdfFile();  // without commit(): the temporary file is removed, the target left as it was
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    int reserve();  // a new object number

    // Writes object `number`: "<number> 0 obj" + body + "endobj".
    void writeObject(int number, std::string_view body);
    // Writes a stream object: `dictEntries` are extra dictionary entries ("/Type /XObject ...");
    // /Length (and /Filter when `flate`) are added. `data` is written as it is: already
    // compressed when `flate` says so.
    void writeStream(int number, std::string_view dictEntries, std::string_view data, bool flate);

    // Writes the cross-reference table and the trailer and replaces the target file.
    void commit(int catalog, int info);

    const QString& path() const { return path_; }

private:
    void begin(int number);
    void write(std::string_view bytes);
    void flushBuffer();
    [[noreturn]] void fail(const QString& reason) const;

    QString path_;
    QSaveFile file_;
    std::string buffer_;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_;  // by object number; -1: reserved, not written
};

}  // namespace report::pdf
