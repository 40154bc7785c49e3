#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace moxtail::config {

// The steps of an atomic replace, in order.
enum class WriteStep { create_temp = 1, write = 2, sync = 3, close = 4, rename = 5 };

// Managed state for tests: makes the given step fail as if the system had answered error_number.
struct WriteFaults {
    std::optional<WriteStep> fail_at;
    int error_number = 28; // ENOSPC
};

// Thread: any. Replaces path with text: a temporary file in the same folder, written, flushed, synced and
// renamed over path, so readers see the old or the new content, never a part. The temporary file is removed
// on failure. Fails with "cannot save <file name>: " and the system's error text.
Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& text,
                                   const WriteFaults* faults = nullptr);

} // namespace moxtail::config
