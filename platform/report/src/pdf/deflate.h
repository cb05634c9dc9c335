// Flate (zlib) compression of stream data with one reused compressor and output buffer.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace report::pdf {

class Deflater {
public:
    explicit Deflater(int level);
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `data` into `out` (replacing its contents).
    void compress(std::string_view data, std::string& out);

private:
    z_stream stream_{};
};

}  // namespace report::pdf
