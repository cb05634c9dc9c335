// The PDF writer's compression thread: streams come back whole and in order, and a failure
// reaches the caller without leaving the thread behind.
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "pdf/stream_pipeline.h"

namespace report::pdf {
namespace {

// The size is a limit, not the exact length: uncompress() replaces length with what it really
// wrote. Damaged or larger data gives "<corrupt>", which equals no page text and so fails the
// comparison.
std::string inflated(std::string_view compressed, size_t size) {
    std::string out(size, '\0');
    uLongf length = static_cast<uLongf>(size);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                              reinterpret_cast<const Bytef*>(compressed.data()),
                              static_cast<uLong>(compressed.size()));
    if (rc != Z_OK) return "<corrupt>";
    out.resize(length);
    return out;
}

// Page n has n % 37 + 1 lines, so lengths rise from 1 to 37 lines and drop back at page 37. The
// number in each line shows which page a stream came from.
std::string pageText(int n) {
    std::string text;
    for (int i = 0; i <= n % 37; ++i)
        text += "BT /F0 7 Tf (page " + std::to_string(n) + ") Tj ET\n";
    return text;
}

TEST(ReportPdfStreamPipeline, StreamsComeBackWholeAndInOrder) {
    std::vector<int> tags;
    std::vector<std::string> texts;
    {
        // The vectors have no lock, so they are read only after finish() has returned; they also
        // outlive the pipeline that fills them.
        StreamPipeline pipeline(2, 3, [&](int tag, std::string_view compressed) {
            tags.push_back(tag);
            texts.push_back(inflated(compressed, 1 << 16));
        });
        for (int n = 0; n < 200; ++n) {
            std::string buffer = pipeline.buffer();
            EXPECT_TRUE(buffer.empty());
            buffer += pageText(n);
            pipeline.push(n, std::move(buffer));
        }
        pipeline.push(200, std::string());  // an empty page
        pipeline.finish();
        EXPECT_EQ(tags.size(), 201u);  // all of them once finish() returns
    }
    for (int n = 0; n < static_cast<int>(tags.size()); ++n) {
        ASSERT_EQ(tags[n], n);
        EXPECT_EQ(texts[n], n < 200 ? pageText(n) : std::string());
    }
}

TEST(ReportPdfStreamPipeline, SinkFailureReachesTheCallerAndTheThreadEnds) {
    int written = 0;
    bool thrown = false;
    try {
        // The exception may surface in push() or in finish(), so both are inside the try. The
        // pipeline is destroyed while unwinding, before the catch runs, and must end its thread
        // there. Tags 0 to 9 make 10 writes; a sink called again after the failure would raise
        // that number.
        StreamPipeline pipeline(2, 4, [&](int tag, std::string_view) {
            if (tag == 10) throw std::runtime_error("disk full");
            ++written;
        });
        for (int n = 0; n < 1000; ++n) pipeline.push(n, pageText(n));
        pipeline.finish();
    } catch (const std::runtime_error& e) {
        thrown = std::string(e.what()) == "disk full";
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(written, 10);  // pages before the failure only
}

}  // namespace
}  // namespace report::pdf
