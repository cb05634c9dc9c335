/*
 * Compresses each buffer in a single zlib call, with a stream state that is set up once and reset
 * before each use.
 */
#include "pdf/deflate.h"

#include <new>

#include "report/error.h"

namespace report::pdf {

Deflater::Deflater(int level) {
    if (deflateInit(&stream_, level) != Z_OK) throw std::bad_alloc();
}

Deflater::~Deflater() {
    deflateEnd(&stream_);
}

void Deflater::compress(std::string_view data, std::string& out) {
    deflateReset(&stream_);
    // Sized for the worst case, since the compressed length is not known yet; the last line cuts
    // it to the bytes produced.
    out.resize(deflateBound(&stream_, static_cast<uLong>(data.size())));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    // the bound guarantees one call finishes the stream
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END)
        throw Error(QStringLiteral("zlib could not compress a PDF stream"));
    out.resize(stream_.total_out);
}

}  // namespace report::pdf
