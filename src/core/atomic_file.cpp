/*
 * Replaces a file atomically through a temporary-file object whose destructor closes the
 * descriptor and unlinks the temporary unless the rename succeeded. replace_target creates the
 * temporary beside the target, writes it in full, fsyncs, closes and renames it. Before each step
 * it checks the optional WriteFaults, so a test can make that step fail with a chosen errno. Each
 * failure becomes an Error holding strerror of errno.
 */
#include "core/atomic_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace moxtail {

namespace {

Error errno_error() {
    return fail(std::strerror(errno));
}

// A temporary file beside the target, removed unless it was renamed into place.
class TempFile {
public:
    TempFile(const std::filesystem::path& target, const WriteFaults* faults) : m_target(target), m_faults(faults) {}
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    Result<void> replace_target(std::string_view data) {
        // For target /a/b.json the pattern is /a/.b.json.tmp-XXXXXX; mkostemp fills in the six X's
        // in place, and keeping the same folder keeps the rename on one file system.
        std::string pattern = (m_target.parent_path() / ("." + m_target.filename().string() + ".tmp-XXXXXX")).string();
        if (faulted(WriteStep::create_temp) || (m_fd = ::mkostemp(pattern.data(), O_CLOEXEC)) < 0)
            return errno_error();
        m_path = pattern;
        while (!data.empty()) {
            ssize_t written = faulted(WriteStep::write) ? -1 : ::write(m_fd, data.data(), data.size());
            // A write interrupted by a signal is retried. After a short write the written prefix
            // is dropped and the loop writes the rest.
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return errno_error();
            data.remove_prefix(static_cast<std::size_t>(written));
        }
        if (faulted(WriteStep::sync) || ::fsync(m_fd) != 0)
            return errno_error();
        // m_fd is cleared before close, so the destructor never closes the descriptor a second
        // time, even when close fails.
        const int fd = std::exchange(m_fd, -1);
        if (faulted(WriteStep::close) || ::close(fd) != 0)
            return errno_error();
        if (faulted(WriteStep::rename) || ::rename(m_path.c_str(), m_target.c_str()) != 0)
            return errno_error();
        // After the rename the temporary name no longer exists, so clearing it stops the
        // destructor from unlinking anything.
        m_path.clear();
        return success();
    }

private:
    bool faulted(WriteStep step) const {
        if (m_faults && m_faults->fail_at == step) {
            // Setting errno lets errno_error report the injected error as though the system call
            // had failed.
            errno = m_faults->error_number;
            return true;
        }
        return false;
    }

    std::filesystem::path m_target;
    const WriteFaults* m_faults;
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace

Result<void> sync_folder(const std::filesystem::path& folder) {
    // An empty folder, which is what parent_path gives for a bare file name, means the current
    // directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno_error();
    int rc = ::fsync(fd);
    // errno is saved before close because close may overwrite it.
    int saved = errno;
    ::close(fd);
    if (rc != 0) {
        errno = saved;
        return errno_error();
    }
    return success();
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data, const WriteFaults* faults) {
    TempFile temp(path, faults);
    if (auto replaced = temp.replace_target(data); !replaced)
        return replaced;
    // The new content is in place; the folder flush only makes the rename durable sooner.
    (void)sync_folder(path.parent_path());
    return success();
}

} // namespace moxtail
