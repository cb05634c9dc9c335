/*
 * Writes PDF objects through a memory buffer and records where each one starts. reserve() hands
 * out a number, begin() notes the offset under it, and commit() turns the offsets into the
 * cross-reference table, so every reserved number has to be written before commit(). offset_
 * counts the bytes already passed to file_; adding the buffer size gives the position of the next
 * byte.
 */
#include "pdf/pdf_file.h"

#include "pdf/pdf_number.h"
#include "report/error.h"
#include "report/interruption.h"
#include "report/output_target.h"

namespace report::pdf {
namespace {
constexpr size_t kBufferBytes = 1 << 18;
}

PdfFile::PdfFile(const QString& path) : path_(path), file_(path) {
    refuseNonRegularTarget(path);
    if (!file_.open(QIODevice::WriteOnly)) fail(file_.errorString());
    buffer_.reserve(kBufferBytes);
    offsets_.push_back(-1);  // object 0 heads the free list
    // the binary comment tells transfer programs that the file is not text
    write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

PdfFile::~PdfFile() {
    // A successful commit() has closed the file, so only an unfinished one is discarded here.
    if (file_.isOpen()) file_.cancelWriting();
}

int PdfFile::reserve() {
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size()) - 1;
}

void PdfFile::begin(int number) {
    offsets_.at(number) = offset_ + static_cast<qint64>(buffer_.size());
    std::string& b = buffer_;
    appendInt(b, static_cast<unsigned>(number));
    b += " 0 obj\n";
}

void PdfFile::writeObject(int number, std::string_view body) {
    begin(number);
    write(body);
    write("\nendobj\n");
}

void PdfFile::writeStream(int number, std::string_view dictEntries, std::string_view data,
                          bool flate) {
    begin(number);
    std::string& b = buffer_;
    b += "<<";
    b += dictEntries;
    b += "/Length ";
    appendInt(b, data.size());
    if (flate) b += "/Filter/FlateDecode";
    b += ">>\nstream\n";
    write(data);
    // The line break before endstream is not part of the data and not counted in /Length.
    write("\nendstream\nendobj\n");
}

void PdfFile::commit(int catalog, int info) {
    const qint64 xref = offset_ + static_cast<qint64>(buffer_.size());
    std::string& b = buffer_;
    b += "xref\n0 ";
    appendInt(b, offsets_.size());
    b += "\n0000000000 65535 f \n";
    char entry[] = "0000000000 00000 n \n";  // 20 bytes: ten-digit offset first
    for (size_t i = 1; i < offsets_.size(); ++i) {
        if (offsets_[i] < 0) fail(QStringLiteral("object %1 was never written").arg(i));
        qint64 offset = offsets_[i];
        // Digits are filled from the right, so 1234 becomes 0000001234; the fixed length lets
        // readers find an entry by its object number.
        for (int digit = 9; digit >= 0; --digit, offset /= 10)
            entry[digit] = static_cast<char>('0' + offset % 10);
        write(std::string_view(entry, 20));
    }
    b += "trailer\n<</Size ";
    appendInt(b, offsets_.size());
    b += "/Root ";
    appendInt(b, static_cast<unsigned>(catalog));
    b += " 0 R/Info ";
    appendInt(b, static_cast<unsigned>(info));
    b += " 0 R>>\nstartxref\n";
    appendInt(b, static_cast<std::uint64_t>(xref));
    b += "\n%%EOF\n";
    flushBuffer();
    // Checked before the target is replaced, so an interruption still leaves the old file in
    // place.
    throwIfInterrupted();
    refuseNonRegularTarget(path_);  // again: the target may have been replaced meanwhile
    if (!file_.commit()) fail(file_.errorString());
}

void PdfFile::write(std::string_view bytes) {
    // What is buffered goes out first, which keeps the bytes in order. A block larger than the
    // buffer is then written directly instead of being copied.
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        flushBuffer();
        if (bytes.size() > kBufferBytes) {
            if (file_.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
                fail(file_.errorString());
            offset_ += static_cast<qint64>(bytes.size());
            return;
        }
    }
    buffer_.append(bytes);
}

void PdfFile::flushBuffer() {
    if (buffer_.empty()) return;
    if (file_.write(buffer_.data(), static_cast<qint64>(buffer_.size())) !=
        static_cast<qint64>(buffer_.size()))
        fail(file_.errorString());
    offset_ += static_cast<qint64>(buffer_.size());
    buffer_.clear();
}

void PdfFile::fail(const QString& reason) const {
    throw Error(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(path_, reason));
}

}  // namespace report::pdf
