#pragma once

#include "core/text.h"

#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxtail::avatars {

// One avatar of the avatars folder.
struct AvatarInfo {
    std::string id;
    std::string name;
    std::string description;
    std::optional<std::string> path;
    bool built_in = false;
    std::uint64_t version = 0;
};

OrderedJson to_json(const AvatarInfo& info);

// The id of the avatar the configuration falls back to when the active one is removed.
inline constexpr std::string_view fallback_avatar_id = "verovi";

// The avatars folder under the app data folder; nothing is created.
std::filesystem::path avatars_dir(const std::filesystem::path& app_data_dir);

using moxtail::trim_white_space;

// True for a trimmed id of 1..64 ASCII letters, digits, "-" and "_" that is not reserved.
bool validate_avatar_id(std::string_view id);

// The record of one avatar folder: name.txt and description.txt trimmed (the name falls back to the id), the
// sheet's path and its last-write time in ms. Thread: any. Never fails.
AvatarInfo read_avatar_folder(const std::string& id, const std::filesystem::path& folder);

// Every folder (not a link) holding a spritesheet.webp that is not a folder, sorted by lower-cased name, then id.
// A missing or unreadable folder gives an empty list. Thread: any.
std::vector<AvatarInfo> list_avatar_folders(const std::filesystem::path& avatars_folder);

// Deletes the installed avatar's folder and answers the trimmed id. Thread: any.
// Failures: "无效的形象 id", "未找到这个已安装形象", the file system's description.
Result<std::string> remove_avatar_folder(const std::filesystem::path& avatars_folder, std::string_view avatar_id);

} // namespace moxtail::avatars
