/*
 * Builds each prefixed warning line first, then writes and flushes it under a static mutex so that
 * lines from concurrent calls do not interleave.
 */
#include "core/warning.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace moxtail {

void warn(std::string_view text) {
    static std::mutex mutex;
    std::string line = "warning: ";
    line.append(text);
    line.push_back('\n');
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace moxtail
