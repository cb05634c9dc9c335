/*
 * Runs compression jobs through two queues guarded by mutex_. push() adds a job to pending_, run()
 * on the worker thread compresses it and moves it to done_, and drain() passes it to the sink on
 * the caller's thread. The single worker takes jobs from the front, which keeps their order.
 * finish() has to be called before destruction, or jobs still waiting are dropped.
 */
#include "pdf/stream_pipeline.h"

#include <algorithm>
#include <memory>

#include "pdf/deflate.h"

namespace report::pdf {

StreamPipeline::StreamPipeline(int level, size_t depth, Sink sink)
    : depth_(std::max<size_t>(1, depth)),
      sink_(std::move(sink)),
      worker_([this, level] { run(level); }) {}

StreamPipeline::~StreamPipeline() {
    {
        std::lock_guard lock(mutex_);
        pending_.clear();  // unwinding: nothing more is written
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void StreamPipeline::run(int level) {
    std::exception_ptr setupError;
    std::unique_ptr<Deflater> deflater;
    try {
        deflater = std::make_unique<Deflater>(level);
    } catch (...) {
        // An exception leaving the thread would end the program, so it is kept and attached to
        // each job for drain() to rethrow.
        setupError = std::current_exception();
    }
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || !pending_.empty(); });
        if (pending_.empty()) return;  // stopped
        Job job = std::move(pending_.front());
        pending_.pop_front();
        // Set under the lock that removes the job; otherwise finish() could see an empty queue and
        // return too early.
        busy_ = true;
        lock.unlock();
        if (setupError) {
            job.error = setupError;
        } else {
            try {
                deflater->compress(job.data, job.compressed);
            } catch (...) {
                job.error = std::current_exception();
            }
        }
        lock.lock();
        done_.push_back(std::move(job));
        busy_ = false;
        lock.unlock();
        changed_.notify_all();
    }
}

std::string StreamPipeline::buffer() {
    if (spare_.empty()) return {};
    std::string b = std::move(spare_.back());
    spare_.pop_back();
    b.clear();
    return b;
}

void StreamPipeline::push(int tag, std::string data) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_.size() < depth_; });
        pending_.push_back(Job{tag, std::move(data), {}, {}});
    }
    changed_.notify_all();
    drain();
}

void StreamPipeline::finish() {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_.empty() && !busy_; });
    }
    drain();
}

void StreamPipeline::drain() {
    std::deque<Job> finished;
    {
        std::lock_guard lock(mutex_);
        // Swapped out so that the sink runs without the lock and does not hold up the worker.
        finished.swap(done_);
    }
    for (Job& job : finished) {
        if (job.error) std::rethrow_exception(job.error);
        sink_(job.tag, job.compressed);
        spare_.push_back(std::move(job.data));
    }
}

}  // namespace report::pdf
