/*
 * Connects the app's commands to the avatar helpers. Each command finds the avatars folder under
 * the app data folder, calls the library, import or configuration helpers, and returns their
 * records as JSON. allow_avatar_folder has to run before the asset route can serve any sheet.
 * remove_avatar deletes the folder before it touches the configuration, so a configuration failure
 * reports an error for an avatar that is already gone.
 */
#include "avatars/commands.h"

#include "avatars/config_link.h"
#include "avatars/custom_page.h"
#include "avatars/library.h"
#include "avatars/pack_import.h"

namespace moxtail::avatars {

Result<void> allow_avatar_folder(const App& app) {
    auto folder = avatars_dir(app.app_data_dir());
    std::error_code error;
    // An avatars folder that already exists does not set error; only a real failure to create it
    // stops the set-up.
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(error.message());
    // Leftover staging folders are swept before the folder is served.
    remove_stale_staging(folder);
    return app.host().allow_asset_folder(folder.string());
}

} // namespace moxtail::avatars

namespace moxtail::avatars::commands {

Result<OrderedJson> list_avatars(const App& app) {
    OrderedJson list = OrderedJson::array();
    // list_avatar_folders has already sorted the records, and push_back keeps that order.
    for (const auto& info : list_avatar_folders(avatars_dir(app.app_data_dir())))
        list.push_back(to_json(info));
    return list;
}

Result<OrderedJson> remove_avatar(const App& app, const std::string& avatar_id) {
    auto removed = remove_avatar_folder(avatars_dir(app.app_data_dir()), avatar_id);
    if (!removed)
        return removed.error();
    // removed holds the trimmed id, so " cat " deletes the folder "cat" and resets an active id of
    // "cat".
    return release_active_avatar(app, *removed);
}

Result<OrderedJson> open_custom_avatar_url(const App&) {
    // This succeeds once the opener has been spawned, even if the page itself never loads.
    auto launched = launch_detached({url_opener, custom_avatar_url});
    if (!launched)
        return fail("failed to open custom avatar page: " + launched.error_text());
    return OrderedJson();
}

Result<OrderedJson> upload_avatar(const App& app, const std::string& original_name,
                                  const std::vector<std::uint8_t>& bytes) {
    // The size limit is read from the configuration again on every upload.
    auto info = import_avatar_pack(avatars_dir(app.app_data_dir()), original_name, bytes, configured_sprite_limit(app));
    if (!info)
        return info.error();
    return to_json(*info);
}

} // namespace moxtail::avatars::commands
