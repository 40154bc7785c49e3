/*
 * Starts and stops a private Xvfb and runs X clients against it, spawning each with a copy of this
 * process's environment in which DISPLAY is replaced. start finds Xvfb on PATH, gives it the write
 * end of a pipe as descriptor 3, and reads the display number Xvfb writes there. It returns once a
 * full line has arrived. The Xvfb object owns the child process and terminates and reaps it when
 * destroyed.
 */
#include "support/xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace moxtail::test {

namespace {

constexpr int start_timeout_ms = 20000;

// Tries each PATH entry in order and returns the first executable match, or an empty string. The
// <= bound also tries the entry after a trailing colon. For example, "/usr/bin:" tries
// /usr/bin/Xvfb, then a relative Xvfb in the working folder.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "";
    std::size_t start = 0;
    while (start <= entries.size()) {
        std::size_t end = entries.find(':', start);
        if (end == std::string::npos)
            end = entries.size();
        std::filesystem::path candidate = std::filesystem::path(entries.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// The pointers point into the strings' buffers, so texts must outlive the result and stay
// unchanged; the trailing null ends argv or envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

Result<pid_t> spawn(const std::string& program, std::vector<std::string> argv, std::vector<std::string> env,
                    int displayfd_source) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard streams go to /dev/null, so its output never mixes with the tests'
    // output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The descriptor lands on 3, matching the "-displayfd 3" argument. The dup'd descriptor does
    // not keep close-on-exec, so it survives exec while the original pipe ends close.
    if (displayfd_source >= 0)
        posix_spawn_file_actions_adddup2(&actions, displayfd_source, 3);
    auto args = pointers(argv);
    auto envp = pointers(env);
    pid_t pid = 0;
    int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return fail(std::strerror(error));
    return pid;
}

std::vector<std::string> environment_with_display(const std::string& display) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0)
            env.emplace_back(*entry);
    // An empty display still yields a "DISPLAY=" entry.
    env.push_back("DISPLAY=" + display);
    return env;
}

} // namespace

bool Xvfb::installed() {
    return !find_on_path("Xvfb").empty();
}

Result<std::unique_ptr<Xvfb>> Xvfb::start(int width, int height) {
    std::string program = find_on_path("Xvfb");
    if (program.empty())
        return fail("cannot start Xvfb: not installed");
    int fds[2];
    // Close-on-exec keeps both pipe ends out of children spawned elsewhere; only the copy on
    // descriptor 3 reaches Xvfb.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(std::string("cannot start Xvfb: ") + std::strerror(errno));
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    auto pid = spawn(program, {program, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                     environment_with_display(""), fds[1]);
    // The parent drops its write end so that read sees end-of-file if Xvfb exits without
    // reporting.
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        return fail("cannot start Xvfb: " + pid.error_text());
    }
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    // Each poll waits up to 20 s. Reading stops at the first newline, a timeout, end-of-file or a
    // read error.
    while (number.find('\n') == std::string::npos && poll(&ready, 1, start_timeout_ms) > 0) {
        char buffer[32];
        ssize_t count = read(fds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(count));
    }
    close(fds[0]);
    // The object is built before the check, so on failure its destructor terminates and reaps the
    // child.
    std::unique_ptr<Xvfb> server(new Xvfb(*pid, ":" + number.substr(0, number.find('\n'))));
    if (number.find('\n') == std::string::npos)
        return fail("cannot start Xvfb: it reported no display");
    return server;
}

Xvfb::~Xvfb() {
    // Blocks in waitpid until the server has exited.
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

Result<void> run_x_client(const std::string& display, const std::vector<std::string>& argv) {
    std::string program = find_on_path(argv.at(0));
    if (program.empty())
        return fail(argv[0] + " failed: not installed");
    auto pid = spawn(program, argv, environment_with_display(display), -1);
    if (!pid)
        return fail(argv[0] + " failed: " + pid.error_text());
    int status = 0;
    // Anything other than a normal exit with status 0 counts as failure.
    if (waitpid(*pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(argv[0] + " failed: exit status " + std::to_string(WEXITSTATUS(status)));
    return success();
}

} // namespace moxtail::test
