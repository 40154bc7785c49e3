/*
 * Wraps the core atomic write and prefixes any failure with "cannot save" and the path's file
 * name, without its directory.
 */
#include "config/atomic_file.h"

namespace moxtail::config {

Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& text,
                                   const WriteFaults* faults) {
    if (auto written = write_file_atomic(path, text, faults); !written)
        return fail("cannot save " + path.filename().string() + ": " + written.error_text());
    return success();
}

} // namespace moxtail::config
