// Compresses page streams on a worker thread while the caller translates the next pages. The
// caller hands over each page's content with a tag and gets the compressed streams back, in the
// order it handed them over, through a sink it calls on its own thread: only the caller touches
// the file. At most `depth` pages wait for the worker. An error of the worker reaches the
// caller on its next call; the worker is joined on every path.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace report::pdf {

class StreamPipeline {
public:
    using Sink = std::function<void(int tag, std::string_view compressed)>;

    StreamPipeline(int level, size_t depth, Sink sink);
    ~StreamPipeline();
    StreamPipeline(const StreamPipeline&) = delete;
    StreamPipeline& operator=(const StreamPipeline&) = delete;

    // An empty buffer for the next page's content (a recycled one when there is one).
    std::string buffer();
    // Queues `data` for compression, waiting while `depth` pages wait already; passes the
    // streams finished so far to the sink.
    void push(int tag, std::string data);
    // Waits for every queued page and passes the rest to the sink.
    void finish();

private:
    struct Job {
        int tag = 0;
        std::string data, compressed;
        std::exception_ptr error;
    };
    void run(int level);
    void drain();

    const size_t depth_;
    Sink sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> pending_, done_;
    bool busy_ = false, stop_ = false;
    std::vector<std::string> spare_;  // the caller's recycled buffers
    std::thread worker_;              // last: starts once everything above exists
};

}  // namespace report::pdf
