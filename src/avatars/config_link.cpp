/*
 * Connects avatar operations to the stored configuration. One function reads the pack size limit,
 * and the other repairs the active avatar after a removal and then publishes the result.
 */
#include "avatars/config_link.h"

#include "avatars/library.h"
#include "config/app_config.h"
#include "config/commands.h"
#include "config/config_file.h"

namespace moxtail::avatars {

std::uint64_t configured_sprite_limit(const App& app) {
    auto config = config::load_config(app);
    // A configuration that fails to load does not fail the upload; the default limit is used
    // instead.
    return config ? config->storage.max_sprite_bytes : config::default_app_config().storage.max_sprite_bytes;
}

Result<OrderedJson> release_active_avatar(const App& app, const std::string& removed_id) {
    auto config = config::load_config(app);
    if (!config)
        return config.error();
    // The comparison is exact, so an active id that differs only in letter case keeps its value.
    if (config->avatar.active_id == removed_id)
        config->avatar.active_id = std::string(fallback_avatar_id);
    auto path = config::config_path(app);
    if (!path)
        return path.error();
    // The configuration is saved before the event is emitted, so listeners never see a
    // configuration that is not on disk.
    if (auto saved = config::save_config(app, *path, *config); !saved)
        return saved.error();
    auto json = config::config_to_json(*config);
    app.emit(config::config_changed_event, json);
    return json;
}

} // namespace moxtail::avatars
