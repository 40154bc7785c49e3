#pragma once

#include "core/result.h"

#include <filesystem>
#include <string_view>

namespace moxtail {

// Writes data to path through a temporary file in the same folder: write, flush, fsync, rename, then fsync of
// the folder, so a crash leaves either the old file or the new one. Thread: any.
// Failure: the file system's plain description ("No space left on device"); the temporary file is removed.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data);

// Flushes a folder's entries (after a rename into it). Thread: any. Failure: the file system's description.
Result<void> sync_folder(const std::filesystem::path& folder);

} // namespace moxtail
