/*
 * Starts an external program without blocking the caller. posix_spawnp runs it in a new session,
 * and a detached thread waits on its pid so the child is reaped when it exits.
 */
#include "avatars/custom_page.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace moxtail::avatars {

Result<void> launch_detached(const std::vector<std::string>& argv) {
    if (argv.empty())
        return fail(std::strerror(EINVAL));
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With POSIX_SPAWN_SETSID the child leads a new session, apart from the caller's terminal
    // session.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, args[0], nullptr, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return fail(std::strerror(error));
    std::thread([pid] {
        int status = 0;
        // A wait interrupted by a signal is retried; any other error ends the thread.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return success();
}

} // namespace moxtail::avatars
