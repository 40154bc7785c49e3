#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <string>

namespace moxtail::avatars {

// The pack size limit (storage.max_sprite_bytes); the default limit when the configuration cannot be loaded.
// Thread: any.
std::uint64_t configured_sprite_limit(const App& app);

// After an avatar was removed: loads the configuration, moves avatar.active_id to the fallback avatar when it
// names removed_id, saves it, broadcasts quib-config-changed and answers the whole configuration.
// Thread: any. Failure: the configuration's load or save text.
Result<OrderedJson> release_active_avatar(const App& app, const std::string& removed_id);

} // namespace moxtail::avatars
