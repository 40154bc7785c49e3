#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace moxtail {

// The steps of an atomic replace, in order.
enum class WriteStep { create_temp = 1, write = 2, sync = 3, close = 4, rename = 5 };

// For tests: makes the given step fail as if the system had answered error_number.
struct WriteFaults {
    std::optional<WriteStep> fail_at;
    int error_number = 28; // ENOSPC
};

// Writes data to path through a temporary file in the same folder: write, flush, fsync, rename, then a
// best-effort fsync of the folder, so a crash leaves either the old file or the new one. Thread: any.
// Failure: the file system's plain description ("No space left on device"); the temporary file is removed.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data,
                               const WriteFaults* faults = nullptr);

// Flushes a folder's entries (after a rename into it). Thread: any. Failure: the file system's description.
Result<void> sync_folder(const std::filesystem::path& folder);

} // namespace moxtail
