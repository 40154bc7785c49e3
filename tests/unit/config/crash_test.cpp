/*
 * Repeatedly starts the crash child on one shared folder and lets it print a random number of
 * progress lines. After a random busy stretch it kills the child with SIGKILL. It then checks that
 * config.yaml is still a non-empty file that parses at version 11. Each round starts from the file
 * the previous killed child left behind.
 */
#include "config/app_config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace moxtail;

namespace {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

Child start_child(const std::filesystem::path& dir) {
    int fds[2];
    // On pipe failure the default Child has pid -1 and a null stream, which the test's assertions
    // catch.
    if (::pipe(fds) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(MOXTAIL_CRASH_CHILD, MOXTAIL_CRASH_CHILD, dir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed the write end, so fgets sees end of file once the child dies instead
    // of blocking.
    return {pid, ::fdopen(fds[0], "r")};
}

// Reads progress lines; false when the child ended before printing them.
bool read_lines(FILE* out, int count) {
    char line[64];
    for (int i = 0; i < count; ++i)
        if (!std::fgets(line, sizeof line, out))
            return false;
    return true;
}

} // namespace

TEST(ConfigCrashSafety, KillingASaverAtRandomMomentsNeverLeavesABrokenFile) {
    test::TempDir dir;
    std::mt19937 random(20261215);
    const int kills = 220;
    for (int round = 0; round < kills; ++round) {
        Child child = start_child(dir.path());
        ASSERT_GT(child.pid, 0);
        ASSERT_NE(child.out, nullptr);
        bool alive = read_lines(child.out, 1 + int(random() % 4));
        // A short busy stretch moves the kill to an arbitrary point inside the next save.
        volatile unsigned spin = 0;
        for (unsigned i = 0, n = random() % 400000; i < n; ++i)
            spin = spin + 1;
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        std::fclose(child.out);
        // A false alive means the child ended on its own before the kill.
        ASSERT_TRUE(alive) << "the child stopped on its own in round " << round;
        // Confirms that SIGKILL, not the child's own exit, ended it.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        ASSERT_TRUE(std::filesystem::is_regular_file(dir / "config.yaml")) << "round " << round;
        std::string text = test::read_file(dir / "config.yaml");
        ASSERT_FALSE(text.empty()) << "round " << round;
        auto config = config::parse_config_yaml(text);
        ASSERT_TRUE(config) << "round " << round << ": " << config.error_text();
        ASSERT_EQ(config->version, 11u);
    }
}
