#pragma once

#include "avatars/library.h"
#include "avatars/manifest.h"
#include "avatars/zip_archive.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace moxtail::avatars {

inline constexpr std::size_t manifest_limit = 65536;

// The manifest of the pack ("pet.json", else "quib.json") and the name of the entry used.
// Failures: the reader's text, "ZIP 中必须包含有效的 pet.json；也兼容 quib.json", "{manifest} 太大",
// "{manifest} 不能是文件夹", "{manifest} 解析失败: {error}".
Result<std::pair<PetManifest, std::string>> read_pack_manifest(const ZipArchive& archive);

// Installs the avatar as a new folder of avatars_folder: everything is written into a hidden staging folder
// that is renamed into place, and removed on any failure, so a failed install leaves nothing behind.
// Thread: any. Failures: the id message, "已经存在 id 为 {id} 的形象，请换一个唯一 id", the file system's text.
Result<AvatarInfo> install_avatar_folder(const std::filesystem::path& avatars_folder, const PetManifest& manifest,
                                         std::span<const std::uint8_t> sheet);

// The whole import of an uploaded pack: size, name, archive, manifest, sheet, install. limit bounds the pack and
// the decompressed sheet (0 counts as 1). Creates avatars_folder when missing. Thread: any.
Result<AvatarInfo> import_avatar_pack(const std::filesystem::path& avatars_folder, std::string_view original_name,
                                      std::span<const std::uint8_t> bytes, std::uint64_t limit);

// Removes staging folders that an interrupted install left behind. Thread: any. Never fails.
void remove_stale_staging(const std::filesystem::path& avatars_folder);

} // namespace moxtail::avatars
