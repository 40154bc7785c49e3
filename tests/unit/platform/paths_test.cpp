/*
 * Checks platform::app_data_dir against the XDG_DATA_HOME and HOME environment variables, one
 * parameter row per case. ScopedEnv sets or removes each variable for the test and restores the
 * prior value in its destructor, so rows do not leak into each other or into later tests. Each row
 * expects either the resolved path or the error text.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace moxtail;

namespace {

// Sets or removes an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable. The name pointer is stored, not copied, so it must
    // outlive the object, as string literals do.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // Restores the saved value, or removes the variable if it was unset before.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct PathRow {
    const char* name;
    const char* xdg_data_home;
    const char* home;
    const char* expected; // a path, or the error text
};
void PrintTo(const PathRow& row, std::ostream* out) {
    *out << row.name;
}

class AppDataDir : public ::testing::TestWithParam<PathRow> {};

TEST_P(AppDataDir, FollowsTheBaseDirectoryRules) {
    ScopedEnv data_home("XDG_DATA_HOME", GetParam().xdg_data_home);
    ScopedEnv home("HOME", GetParam().home);
    auto dir = platform::app_data_dir();
    // The result holds either a path or an error, so the row's expected text is compared with
    // whichever is present.
    if (dir)
        EXPECT_EQ(dir->string(), GetParam().expected);
    else
        EXPECT_EQ(dir.error_text(), GetParam().expected);
}

// An empty or relative XDG_DATA_HOME falls back to HOME/.local/share, like an unset one. With
// neither variable set there is no path, only the error.
INSTANTIATE_TEST_SUITE_P(
    Paths, AppDataDir,
    ::testing::Values(PathRow{"xdg_data_home", "/data/share", "/home/u", "/data/share/com.moxtail.mvp"},
                      PathRow{"default_under_home", nullptr, "/home/u", "/home/u/.local/share/com.moxtail.mvp"},
                      PathRow{"empty_xdg_data_home", "", "/home/u", "/home/u/.local/share/com.moxtail.mvp"},
                      PathRow{"relative_xdg_data_home_is_ignored", "share", "/home/u",
                              "/home/u/.local/share/com.moxtail.mvp"},
                      PathRow{"no_home", nullptr, nullptr, "cannot find the app data folder: HOME is not set"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
