#pragma once

#include "core/atomic_file.h"

#include <filesystem>
#include <string>

namespace moxtail::config {

using moxtail::WriteFaults;
using moxtail::WriteStep;

// Thread: any. Replaces path with text atomically (write_file_atomic), readers see the old or the new content,
// never a part. Fails with "cannot save <file name>: " and the system's error text.
Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& text,
                                   const WriteFaults* faults = nullptr);

} // namespace moxtail::config
