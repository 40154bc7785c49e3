#include "platform/paths.h"

#include <cstdlib>

namespace moxtail::platform {

namespace {

constexpr const char* app_identifier = "com.moxtail.mvp";

const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

Result<std::filesystem::path> app_data_dir() {
#ifdef _WIN32
    const char* roaming = non_empty_env("APPDATA");
    if (!roaming)
        return fail("cannot find the app data folder: APPDATA is not set");
    return std::filesystem::path(roaming) / app_identifier;
#else
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say: it would put the
    // user's data below whatever the working folder happens to be.
    if (const char* data_home = non_empty_env("XDG_DATA_HOME")) {
        std::filesystem::path path(data_home);
        if (path.is_absolute())
            return path / app_identifier;
    }
    const char* home = non_empty_env("HOME");
    if (!home)
        return fail("cannot find the app data folder: HOME is not set");
    return std::filesystem::path(home) / ".local" / "share" / app_identifier;
#endif
}

} // namespace moxtail::platform
