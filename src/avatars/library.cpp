/*
 * Reads the installed avatars from disk. Each subfolder of the avatars folder that holds a
 * spritesheet.webp becomes an AvatarInfo, built from its name and description text files and the
 * sheet's last-write time. Listing and removal use the same holds_sheet test, so a folder without
 * a sheet is neither listed nor removable here. Ids must pass validate_avatar_id before any path
 * is built from them, and since '/' and '.' are refused, removal stays inside the avatars folder.
 */
#include "avatars/library.h"
#include "avatars/text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace moxtail::avatars {

namespace fs = std::filesystem;

namespace {

// validate_avatar_id refuses these ids, so no pack can install them and removal cannot delete
// them. The match is case-sensitive: "Verovi" passes.
constexpr std::array<std::string_view, 3> reserved_ids = {"dazo", "verovi", "default"};
constexpr const char* sheet_file = "spritesheet.webp";

std::optional<std::string> read_text_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error or invalid UTF-8 counts as a missing file, so the name falls back to the id.
    if (in.bad() || !is_valid_utf8(text))
        return std::nullopt;
    return trim_white_space(text);
}

std::uint64_t last_write_ms(const fs::path& path) {
    struct stat info {};
    // A failed stat, or a time before the epoch, gives version 0.
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0)
        return 0;
    // Seconds and nanoseconds are combined into milliseconds: tv_sec 12 with tv_nsec 345678901
    // gives 12345.
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000 +
           static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000;
}

// A folder is an avatar when its sheet exists and is not a folder (links followed).
bool holds_sheet(const fs::path& folder) {
    std::error_code error;
    auto status = fs::status(folder / sheet_file, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool avatar_order(const std::pair<std::string, const AvatarInfo*>& a,
                  const std::pair<std::string, const AvatarInfo*>& b) {
    // Names equal after lower-casing are ordered by id, so the order does not depend on directory
    // iteration order.
    if (a.first != b.first)
        return a.first < b.first;
    return a.second->id < b.second->id;
}

} // namespace

OrderedJson to_json(const AvatarInfo& info) {
    OrderedJson json;
    json["id"] = info.id;
    json["name"] = info.name;
    json["description"] = info.description;
    // A record without a path serializes as JSON null.
    json["path"] = info.path ? OrderedJson(*info.path) : OrderedJson();
    json["built_in"] = info.built_in;
    json["version"] = info.version;
    return json;
}

fs::path avatars_dir(const fs::path& app_data_dir) {
    return app_data_dir / "avatars";
}

bool validate_avatar_id(std::string_view id) {
    std::string trimmed = trim_white_space(id);
    // The size counts bytes, which is the same as characters here because only ASCII passes the
    // next check.
    if (trimmed.empty() || trimmed.size() > 64)
        return false;
    // Reserved ids are checked after trimming, so " verovi " is refused as well.
    if (std::find(reserved_ids.begin(), reserved_ids.end(), trimmed) != reserved_ids.end())
        return false;
    return std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

AvatarInfo read_avatar_folder(const std::string& id, const fs::path& folder) {
    AvatarInfo info;
    info.id = id;
    auto name = read_text_file(folder / "name.txt");
    // An empty or unreadable name.txt falls back to the id.
    info.name = name && !name->empty() ? *name : id;
    info.description = read_text_file(folder / "description.txt").value_or("");
    info.path = (folder / sheet_file).string();
    // The sheet's last-write time, so replacing the sheet changes version.
    info.version = last_write_ms(folder / sheet_file);
    return info;
}

std::vector<AvatarInfo> list_avatar_folders(const fs::path& avatars_folder) {
    std::vector<AvatarInfo> found;
    std::error_code error;
    fs::directory_iterator it(avatars_folder, error);
    if (error)
        return found;
    // An error while advancing stops the scan and keeps the avatars found so far.
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        std::error_code entry_error;
        // symlink_status does not follow links, so a link to a folder is skipped even when its
        // target holds a sheet.
        auto status = it->symlink_status(entry_error);
        if (entry_error || !fs::is_directory(status) || !holds_sheet(it->path()))
            continue;
        found.push_back(read_avatar_folder(it->path().filename().string(), it->path()));
    }
    // These pointers point into found, which no longer grows, so they stay valid through the sort.
    std::vector<std::pair<std::string, const AvatarInfo*>> keyed;
    keyed.reserve(found.size());
    for (const auto& info : found)
        keyed.emplace_back(lower_case(info.name), &info);
    std::stable_sort(keyed.begin(), keyed.end(), avatar_order);
    std::vector<AvatarInfo> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed)
        sorted.push_back(*entry.second);
    return sorted;
}

Result<std::string> remove_avatar_folder(const fs::path& avatars_folder, std::string_view avatar_id) {
    // The id is trimmed before validation, and the trimmed form is both deleted and returned.
    std::string id = trim_white_space(avatar_id);
    if (!validate_avatar_id(id))
        return fail("无效的形象 id");
    fs::path folder = avatars_folder / id;
    std::error_code error;
    // A missing folder and a folder without a sheet give the same not-found message.
    if (!fs::is_directory(folder, error) || !holds_sheet(folder))
        return fail("未找到这个已安装形象");
    fs::remove_all(folder, error);
    if (error)
        return fail(error.message());
    return id;
}

} // namespace moxtail::avatars
