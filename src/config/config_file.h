#pragma once

#include "config/app_config.h"
#include "config/atomic_file.h"
#include "core/app.h"

#include <filesystem>
#include <string>

namespace moxtail::config {

inline constexpr const char* config_file_name = "config.yaml";
inline constexpr const char* config_header =
    "# Moxtail config\n# Edit this file while Moxtail is closed, then reopen the app.\n";

// Thread: any. app_data_dir / "config.yaml"; fails with "cannot find the app data folder" when it is unnamed.
Result<std::filesystem::path> config_path(const std::filesystem::path& app_data_dir);
Result<std::filesystem::path> config_path(const App& app);

// Thread: any (callers serialise). The configuration of config.yaml, migrated and repaired; a missing file is
// created with the defaults. Fails with the save error, the read error ("cannot read config.yaml: ..."), or
// "config.yaml 解析失败: " and the reader's message. Never writes an existing file.
Result<AppConfig> load_config(const std::filesystem::path& app_data_dir, const WriteFaults* faults = nullptr);
Result<AppConfig> load_config(const App& app);

// Thread: any (callers serialise). Writes the header and the YAML atomically, creating missing folders.
// Fails with "cannot create folder <path>: ...", the writer's message or "cannot save config.yaml: ...".
Result<void> save_config(const std::filesystem::path& path, const AppConfig& config,
                         const WriteFaults* faults = nullptr);
// The same, with the write faults a test registered as managed state.
Result<void> save_config(const App& app, const std::filesystem::path& path, const AppConfig& config);

// Thread: any. "zh-CN" or "en-US"; "en-US" when loading fails. May create config.yaml.
std::string current_language(const App& app);
std::string current_language(const std::filesystem::path& app_data_dir);

// The two steps of load_config that change what was read.
void migrate_config(AppConfig& config);
void normalize_config(AppConfig& config);

} // namespace moxtail::config
