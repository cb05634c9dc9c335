// A small deterministic random source (SplitMix64), identical on every platform and library,
// so one seed always gives the same demo data.
#pragma once

#include <cstdint>
#include <vector>

namespace demo {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    int between(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }
    double real(double low, double high) {
        return low + (high - low) * double(next() >> 11) / double(1ull << 53);
    }
    bool chance(double probability) { return real(0.0, 1.0) < probability; }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[std::size_t(next() % items.size())];
    }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N]) {
        return items[std::size_t(next() % N)];
    }
    // Index drawn with the given relative weights.
    std::size_t weighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = real(0.0, total);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i]) return i;
            r -= weights[i];
        }
        std::size_t last = weights.size() - 1;  // rounding left r over: last weighted entry
        while (last > 0 && weights[last] <= 0) --last;
        return last;
    }

private:
    std::uint64_t state_;
};

}  // namespace demo
