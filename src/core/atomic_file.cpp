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

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

Result<void> sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno_error();
    int rc = ::fsync(fd);
    int saved = errno;
    ::close(fd);
    if (rc != 0) {
        errno = saved;
        return errno_error();
    }
    return success();
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view data) {
    std::string temp = (path.parent_path() / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno_error();
    bool written = write_all(fd, data) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        if (written)
            saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return errno_error();
    }
    return sync_folder(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
}

} // namespace moxtail
