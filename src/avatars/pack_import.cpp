/*
 * Turns an uploaded ZIP into an installed avatar folder. import_avatar_pack checks the upload's
 * size and name, opens the bytes as a ZipArchive, reads the manifest through read_pack_manifest,
 * then finds and reads the WebP sheet the manifest names. install_avatar_folder writes the three
 * files into a fresh hidden staging folder and renames it to the id without replacing anything, so
 * the final folder appears complete or not at all. Id collisions are checked case-insensitively
 * before staging and again by the rename itself. remove_stale_staging sweeps staging folders an
 * interrupted run left behind.
 */
#include "avatars/pack_import.h"

#include "core/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>

namespace moxtail::avatars {

namespace fs = std::filesystem;

namespace {

// Valid ids cannot contain '.', so a staging name can never collide with an installed avatar's id.
constexpr std::string_view staging_prefix = ".install-";

// Only ASCII letters change; other bytes, including UTF-8 sequences, are copied as they are.
std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// The extension of the last path component ("/" and "\" both separate); ".zip" and ".." have none.
std::string extension_of(std::string_view name) {
    std::size_t separator = name.find_last_of("/\\");
    std::string_view component = separator == std::string_view::npos ? name : name.substr(separator + 1);
    std::size_t dot = component.rfind('.');
    // For example, "pack.ZIP" gives "ZIP", "a/b.tar.zip" gives "zip", and ".zip" gives "" because
    // a leading dot is not an extension.
    if (component == ".." || dot == std::string_view::npos || dot == 0)
        return "";
    return std::string(component.substr(dot + 1));
}

std::string megabytes_text(std::uint64_t limit) {
    char text[64];
    // The limit is shown in mebibytes with one decimal: 1572864 bytes gives "1.5".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(limit) / 1048576.0);
    return text;
}

bool is_webp(std::span<const std::uint8_t> data) {
    // Only the RIFF tag at offset 0 and the WEBP tag at offset 8 are compared; the size field
    // between them is not checked.
    return data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
           std::memcmp(data.data() + 8, "WEBP", 4) == 0;
}

std::string_view as_text(std::span<const std::uint8_t> data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Any entry of the avatars folder whose name equals id in any ASCII letter case, or anything at the id's path
// (links followed), blocks the id: installed folders must stay apart on case-insensitive file systems too.
Result<bool> id_taken(const fs::path& avatars_folder, const std::string& id) {
    std::error_code error;
    // A path that already exists, even a dangling check through a link's target, blocks the id at
    // once without a scan. An error here counts as not existing and falls through to the scan.
    if (fs::exists(avatars_folder / id, error))
        return true;
    std::string wanted = ascii_lower(id);
    fs::directory_iterator it(avatars_folder, error);
    if (error)
        return fail(error.message());
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return fail(error.message());
        // The scan compares case-insensitively: an existing "Cat" blocks the id "cat".
        if (ascii_lower(it->path().filename().string()) == wanted)
            return true;
    }
    return false;
}

Result<void> write_staged_files(const fs::path& staging, const std::string& id, const PetManifest& manifest,
                                std::span<const std::uint8_t> sheet) {
    // Manifest texts are trimmed, and an empty display name is written as the id.
    std::string name = manifest.display_name ? trim_white_space(*manifest.display_name) : "";
    std::string description = manifest.description ? trim_white_space(*manifest.description) : "";
    // Each file is written atomically, and the first failure stops the sequence.
    if (auto written = write_file_atomic(staging / "name.txt", name.empty() ? id : name); !written)
        return written;
    if (auto written = write_file_atomic(staging / "description.txt", description); !written)
        return written;
    return write_file_atomic(staging / "spritesheet.webp", as_text(sheet));
}

Result<void> rename_into_place(const fs::path& staging, const fs::path& folder, const std::string& id) {
    // RENAME_NOREPLACE makes the rename fail instead of overwriting if a folder with the id
    // appeared after the id_taken check.
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        // This race gives the same duplicate-id message as the early check.
        if (errno == EEXIST || errno == ENOTEMPTY)
            return fail("已经存在 id 为 " + id + " 的形象，请换一个唯一 id");
        return fail(std::strerror(errno));
    }
    return success();
}

} // namespace

Result<std::pair<PetManifest, std::string>> read_pack_manifest(const ZipArchive& archive) {
    std::string manifest_name = "pet.json";
    // pet.json takes precedence. quib.json is tried only when no pet.json entry exists, not when
    // pet.json is invalid.
    auto index = archive.find(manifest_name);
    if (!index)
        return index.error();
    if (!*index) {
        manifest_name = "quib.json";
        index = archive.find(manifest_name);
        if (!index)
            return index.error();
        if (!*index)
            return fail("ZIP 中必须包含有效的 pet.json；也兼容 quib.json");
    }
    // The manifest entry may hold at most manifest_limit bytes.
    auto bytes = archive.read(**index, manifest_limit, manifest_name);
    if (!bytes)
        return bytes.error();
    auto manifest = parse_pet_manifest(*bytes);
    // The parse message is prefixed with the entry name, so users see which of the two manifests
    // was read.
    if (!manifest)
        return fail(manifest_name + " 解析失败: " + manifest.error_text());
    return std::make_pair(std::move(*manifest), manifest_name);
}

Result<AvatarInfo> install_avatar_folder(const fs::path& avatars_folder, const PetManifest& manifest,
                                         std::span<const std::uint8_t> sheet) {
    // The manifest's id is used only in trimmed form, both for validation and as the folder name.
    std::string id = trim_white_space(manifest.id);
    if (!validate_avatar_id(id))
        return fail("pet.json 的 id 必须是唯一的安全字符串，只能包含字母、数字、-、_");
    auto taken = id_taken(avatars_folder, id);
    if (!taken)
        return taken.error();
    if (*taken)
        return fail("已经存在 id 为 " + id + " 的形象，请换一个唯一 id");

    std::error_code error;
    // mkdtemp replaces the six X's in pattern in place, which is why pattern is copied into
    // staging after the call.
    std::string pattern = (avatars_folder / (std::string(staging_prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return fail(std::strerror(errno));
    fs::path staging = pattern;
    // mkdtemp makes the folder private; an installed avatar folder is an ordinary one
    fs::permissions(staging,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    error);
    fs::path folder = avatars_folder / id;
    auto installed = write_staged_files(staging, id, manifest, sheet);
    // The rename runs only after every file was written, so an incomplete folder is never visible
    // under the id.
    if (installed)
        installed = rename_into_place(staging, folder, id);
    if (!installed) {
        std::error_code ignored;
        // Errors while removing the staging folder are ignored so that the original failure is the
        // one reported.
        fs::remove_all(staging, ignored);
        return installed.error();
    }
    // The avatars folder is synced so the rename persists. A sync failure is reported even though
    // the avatar is already in place.
    if (auto synced = sync_folder(avatars_folder); !synced)
        return synced.error();
    // The record is read back from disk, so it matches what a later listing returns.
    return read_avatar_folder(id, folder);
}

Result<AvatarInfo> import_avatar_pack(const fs::path& avatars_folder, std::string_view original_name,
                                      std::span<const std::uint8_t> bytes, std::uint64_t limit) {
    // A zero limit becomes 1, which refuses every non-empty pack larger than one byte.
    if (limit == 0)
        limit = 1;
    if (bytes.empty())
        return fail("请选择一个 .zip 形象包");
    // For example, with a limit of 1572864 the message asks for a zip within "1.5" MB.
    if (bytes.size() > limit)
        return fail("文件太大，请选择 " + megabytes_text(limit) + "MB 以内的 .zip");
    // The extension check ignores case, so "Pack.ZIP" is accepted.
    if (ascii_lower(extension_of(original_name)) != "zip")
        return fail("Upload 现在需要 .zip 文件");
    std::error_code error;
    fs::create_directories(avatars_folder, error);
    if (error)
        return fail(error.message());

    auto archive = ZipArchive::open(bytes);
    if (!archive)
        return fail("ZIP 读取失败: " + archive.error_text());
    auto manifest = read_pack_manifest(*archive);
    if (!manifest)
        return manifest.error();
    const std::string& manifest_name = manifest->second;
    // The manifest path is normalized the same way as entry names: "./img/sheet.webp" matches the
    // entry "img/sheet.webp".
    auto sheet_path = normalize_zip_path(manifest->first.spritesheet_path);
    if (!sheet_path)
        return fail(manifest_name + " 的 spritesheetPath 必须是非空相对路径");
    auto index = archive->find(*sheet_path);
    if (!index)
        return index.error();
    if (!*index)
        return fail(manifest_name + " 的 spritesheetPath 指向 " + *sheet_path + "，但 ZIP 中不存在该文件");
    // Capping at SIZE_MAX - 1 keeps the read's limit + 1 arithmetic from overflowing.
    std::size_t sheet_limit = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX - 1));
    auto sheet = archive->read(**index, sheet_limit, "spritesheetPath 指向的文件");
    if (!sheet)
        return sheet.error();
    if (!is_webp(*sheet))
        return fail("spritesheetPath 必须指向 WebP spritesheet 文件");
    return install_avatar_folder(avatars_folder, manifest->first, *sheet);
}

void remove_stale_staging(const fs::path& avatars_folder) {
    std::error_code error;
    fs::directory_iterator it(avatars_folder, error);
    // The sweep stops at the first error; entries not yet visited stay.
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code entry_error;
        // Only real folders whose names start with the staging prefix are removed; links to
        // folders are left alone.
        if (name.rfind(staging_prefix, 0) == 0 && it->is_directory(entry_error) && !it->is_symlink(entry_error))
            fs::remove_all(it->path(), entry_error);
    }
}

} // namespace moxtail::avatars
