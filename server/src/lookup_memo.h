// Results of a package function's lookup, remembered while the data it reads cannot change.
//
// What a connection sees changes only when one of its own statements runs (its writes) or
// starts (a new read transaction, which shows what other connections committed). So a memo
// is restarted at the start of every statement on the connection, and it remembers only while
// that statement is read-only: within one read-only statement, a key read twice gives the
// value read the first time, as the same lookup run again would.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace server {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LookupMemo {
public:
    // Forgets every value; from now on remembers new ones only when `remember`. Constant time:
    // a connection starts many small statements after the one that filled the memo, so the
    // values are only marked stale here and freed by the next statement that remembers one
    // (or with the memo).
    void restart(bool remember) {
        remember_ = remember;
        stale_ = stale_ || !entries_.empty();
    }

    // The value remembered for `key` in the current statement, or null.
    const Value* find(const Key& key) const {
        if (stale_ || entries_.empty()) return nullptr;
        const auto found = entries_.find(key);
        return found == entries_.end() ? nullptr : &found->second;
    }

    void remember(const Key& key, Value value) {
        if (!remember_) return;
        if (stale_) release();
        if (entries_.size() >= kMaxEntries) entries_.clear();
        entries_.emplace(key, std::move(value));
    }

private:
    static constexpr std::size_t kMaxEntries = std::size_t(1) << 18;
    static constexpr std::size_t kKeptBuckets = std::size_t(1) << 12;

    // Frees the stale values; a large table gives its memory back too.
    void release() {
        stale_ = false;
        if (entries_.bucket_count() > kKeptBuckets)
            entries_ = {};
        else
            entries_.clear();
    }

    std::unordered_map<Key, Value, Hash> entries_;
    bool remember_ = false;
    bool stale_ = false;
};

}  // namespace server
