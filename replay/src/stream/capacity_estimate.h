#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrova::replay {

// Once a reading mode has seen the first part of a stream, it reserves its packet list for the
// whole stream at the density seen so far, so that the list of large entries is not copied at
// every growth. The reservation never exceeds twice the stream's size in memory, whatever the
// first packets looked like.
class CapacityEstimate {
public:
    static constexpr std::uint64_t kSample = 1024 * 1024;

    explicit CapacityEstimate(std::uint64_t total_bytes) : total_(total_bytes) {}

    template <class T>
    void update(std::vector<T>& list, std::uint64_t bytes_seen) {
        if (done_ || bytes_seen < std::min(kSample, total_)) {
            return;
        }
        done_ = true;
        if (bytes_seen == 0 || list.empty() || bytes_seen >= total_) {
            return;
        }
        const double density = static_cast<double>(list.size()) / static_cast<double>(bytes_seen);
        const auto estimate = static_cast<std::uint64_t>(density * static_cast<double>(total_) * 1.2) + 16;
        const std::uint64_t cap = 2 * total_ / sizeof(T);
        list.reserve(static_cast<std::size_t>(std::min(estimate, cap)));
    }

private:
    std::uint64_t total_;
    bool done_ = false;
};

} // namespace kestrova::replay
