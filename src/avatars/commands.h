#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moxtail::avatars {

// The set-up step: creates the avatars folder (and its parents), clears what an interrupted install left and
// serves the folder on the asset route. Thread: event loop. Failure: the file system's or the host's text.
Result<void> allow_avatar_folder(const App& app);

} // namespace moxtail::avatars

namespace moxtail::avatars::commands {

// Thread: event loop (command dispatch), for all four.

// The installed avatars, sorted by name. A missing avatars folder gives [].
Result<OrderedJson> list_avatars(const App& app);

// Deletes an installed avatar and answers the configuration (saved and broadcast, the active avatar reset to
// "verovi" when it was the removed one). Failures: "无效的形象 id", "未找到这个已安装形象", file system and
// configuration texts.
Result<OrderedJson> remove_avatar(const App& app, const std::string& avatar_id);

// Opens the custom avatar generator page in the browser without waiting. Failure:
// "failed to open custom avatar page: " and the system's text.
Result<OrderedJson> open_custom_avatar_url(const App& app);

// Installs an avatar pack and answers its AvatarInfo. Failures: the pack import's texts.
Result<OrderedJson> upload_avatar(const App& app, const std::string& original_name,
                                  const std::vector<std::uint8_t>& bytes);

} // namespace moxtail::avatars::commands
