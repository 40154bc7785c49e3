/*
 * Holds two replaceable time sources, a steady clock for measuring intervals and wall-clock
 * milliseconds since the epoch, and both default to the real system clocks.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace moxtail {

// Time sources that tests can replace.
struct Clock {
    std::function<std::chrono::steady_clock::time_point()> monotonic = [] { return std::chrono::steady_clock::now(); };
    std::function<std::int64_t()> wall_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
};

} // namespace moxtail
