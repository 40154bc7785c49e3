#pragma once

#include "core/result.h"

#include <filesystem>

namespace moxtail::platform {

// The app data folder: $XDG_DATA_HOME/com.moxtail.mvp, $XDG_DATA_HOME defaulting to ~/.local/share (on Windows
// the roaming application-data folder). Nothing is created.
// Thread: any. Fails with "cannot find the app data folder: HOME is not set" (Windows: "... APPDATA is not set").
Result<std::filesystem::path> app_data_dir();

} // namespace moxtail::platform
