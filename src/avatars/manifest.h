#pragma once

#include "core/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moxtail::avatars {

// The manifest of an avatar pack (pet.json or quib.json).
struct PetManifest {
    std::string id;
    std::optional<std::string> display_name;
    std::optional<std::string> description;
    std::string spritesheet_path;
};

// Reads the manifest object (or the four values as an array). Duplicate keys, a byte-order mark, wrong types and
// anything but white space after the value are refused. Thread: any. Failure: the reader's description, such as
// "missing field `spritesheetPath`" or "duplicate field `id`".
Result<PetManifest> parse_pet_manifest(std::span<const std::uint8_t> bytes);

} // namespace moxtail::avatars
