#include "config/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace moxtail::config {

namespace {

class TempFile {
public:
    TempFile(std::filesystem::path target, const WriteFaults* faults) : m_target(std::move(target)), m_faults(faults) {}
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    Result<void> run(const std::string& text) {
        std::string pattern = m_target.string() + ".tmp-XXXXXX";
        if (faulted(WriteStep::create_temp) || (m_fd = ::mkostemp(pattern.data(), O_CLOEXEC)) < 0)
            return failure();
        m_path = pattern;
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = faulted(WriteStep::write) ? -1 : ::write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failure();
            done += static_cast<std::size_t>(n);
        }
        if (faulted(WriteStep::sync) || ::fsync(m_fd) != 0)
            return failure();
        int fd = m_fd;
        m_fd = -1;
        if (faulted(WriteStep::close) || ::close(fd) != 0)
            return failure();
        if (faulted(WriteStep::rename) || ::rename(m_path.c_str(), m_target.c_str()) != 0)
            return failure();
        m_path.clear();
        sync_folder();
        return success();
    }

private:
    bool faulted(WriteStep step) {
        if (m_faults && m_faults->fail_at == step) {
            errno = m_faults->error_number;
            return true;
        }
        return false;
    }

    Error failure() const { return fail("cannot save " + m_target.filename().string() + ": " + std::strerror(errno)); }

    // The rename is durable only once the folder entry is on disk; a failure here changes nothing already done.
    void sync_folder() const {
        std::filesystem::path folder = m_target.parent_path();
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            (void)::fsync(fd);
            ::close(fd);
        }
    }

    std::filesystem::path m_target;
    const WriteFaults* m_faults;
    std::filesystem::path m_path;
    int m_fd = -1;
};

} // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, const std::string& text,
                                   const WriteFaults* faults) {
    TempFile temp(path, faults);
    return temp.run(text);
}

} // namespace moxtail::config
