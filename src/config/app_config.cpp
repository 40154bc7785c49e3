/*
 * Describes every configuration leaf through one table of section name, key name and accessor. The
 * section list and the JSON form are derived from that table. Each accessor returns a typed
 * pointer into a given AppConfig, so code walking the table reaches fields without naming them.
 * config_to_json visits each pointer and writes its value under the section's object, after the
 * top-level version. default_app_config builds a fresh AppConfig and replaces the preferences with
 * ones holding the detected language.
 */
#include "config/app_config.h"

#include "config/language.h"

#include <cmath>

namespace moxtail::config {

// clang-format off
#define MOXTAIL_KEY(sec, key) ConfigKey{#sec, #key, [](AppConfig& c) -> FieldRef { return &c.sec.key; }}
// clang-format on

const std::vector<ConfigKey>& config_keys() {
    // The macro stringizes the same tokens that form the member path, so a key's names cannot
    // drift from the field it reaches. Table order is the JSON order and the section order. Keys
    // of one section must stay consecutive, because config_sections starts a new name only when
    // the section changes.
    static const std::vector<ConfigKey> keys{
        MOXTAIL_KEY(avatar, active_id),
        MOXTAIL_KEY(avatar, base_facing),
        MOXTAIL_KEY(avatar, size),
        MOXTAIL_KEY(avatar, min_size),
        MOXTAIL_KEY(avatar, max_size),
        MOXTAIL_KEY(avatar, size_step),
        MOXTAIL_KEY(frame, width),
        MOXTAIL_KEY(frame, height),
        MOXTAIL_KEY(frame, columns),
        MOXTAIL_KEY(frame, rows),
        MOXTAIL_KEY(layout, margin),
        MOXTAIL_KEY(layout, bubble_width),
        MOXTAIL_KEY(layout, bubble_height),
        MOXTAIL_KEY(layout, bubble_scale),
        MOXTAIL_KEY(layout, bubble_text_size),
        MOXTAIL_KEY(layout, bubble_gap),
        MOXTAIL_KEY(layout, bubble_top),
        MOXTAIL_KEY(layout, avatar_menu_width),
        MOXTAIL_KEY(layout, avatar_menu_height),
        MOXTAIL_KEY(layout, avatar_menu_offset_x),
        MOXTAIL_KEY(layout, avatar_menu_offset_y),
        MOXTAIL_KEY(platform, refresh_ms),
        MOXTAIL_KEY(platform, retry_ms),
        MOXTAIL_KEY(platform, min_width),
        MOXTAIL_KEY(platform, min_height),
        MOXTAIL_KEY(platform, edge_padding),
        MOXTAIL_KEY(motion, initial_speed_x),
        MOXTAIL_KEY(motion, default_run_speed_x),
        MOXTAIL_KEY(motion, free_entry_speed_x),
        MOXTAIL_KEY(motion, attach_speed),
        MOXTAIL_KEY(motion, vertical_acceleration),
        MOXTAIL_KEY(motion, horizontal_acceleration),
        MOXTAIL_KEY(motion, jump_velocity_y),
        MOXTAIL_KEY(motion, wall_climb_speed),
        MOXTAIL_KEY(motion, standby_teleport_ms),
        MOXTAIL_KEY(animation, normal_speed),
        MOXTAIL_KEY(animation, normal_min_speed),
        MOXTAIL_KEY(animation, normal_max_speed),
        MOXTAIL_KEY(animation, normal_speed_step),
        MOXTAIL_KEY(animation, teleport_ms),
        MOXTAIL_KEY(animation, teleport_min_ms),
        MOXTAIL_KEY(animation, teleport_max_ms),
        MOXTAIL_KEY(animation, teleport_step_ms),
        MOXTAIL_KEY(behavior, decision_min_ms),
        MOXTAIL_KEY(behavior, decision_jitter_ms),
        MOXTAIL_KEY(behavior, liveliness),
        MOXTAIL_KEY(behavior, idle_probability),
        MOXTAIL_KEY(behavior, pause_min_ms),
        MOXTAIL_KEY(behavior, pause_jitter_ms),
        MOXTAIL_KEY(behavior, floor_jump_probability),
        MOXTAIL_KEY(behavior, desktop_corner_climb_probability),
        MOXTAIL_KEY(behavior, roam_sigma_ratio),
        MOXTAIL_KEY(behavior, rest_probability),
        MOXTAIL_KEY(behavior, local_jump_probability),
        MOXTAIL_KEY(behavior, arc_jump_probability),
        MOXTAIL_KEY(behavior, platform_switch_probability),
        MOXTAIL_KEY(behavior, speed_jitter),
        MOXTAIL_KEY(behavior, acceleration_jitter),
        MOXTAIL_KEY(behavior, free_rest_chatter_probability),
        MOXTAIL_KEY(behavior, free_rest_chatter_min_gap_ms),
        MOXTAIL_KEY(behavior, free_rest_chatter_jitter_ms),
        MOXTAIL_KEY(behavior, bubble_close_ms),
        MOXTAIL_KEY(behavior, avatar_menu_close_ms),
        MOXTAIL_KEY(behavior, celebrate_ms),
        MOXTAIL_KEY(spawn, initial_x_ratio),
        MOXTAIL_KEY(spawn, initial_x_min),
        MOXTAIL_KEY(spawn, initial_x_max),
        MOXTAIL_KEY(storage, max_sprite_bytes),
        MOXTAIL_KEY(play, collectible_skin),
        MOXTAIL_KEY(preferences, language),
        MOXTAIL_KEY(preferences, appearance),
        MOXTAIL_KEY(privacy, allow_screen_capture),
        MOXTAIL_KEY(onboarding, help_done),
    };
    return keys;
}

#undef MOXTAIL_KEY

const std::vector<std::string>& config_sections() {
    // Compares each key's section only with the last collected name. For example, avatar, avatar,
    // frame yields avatar, frame; a section split into two runs would be listed twice.
    static const std::vector<std::string> sections = [] {
        std::vector<std::string> names;
        for (const auto& key : config_keys())
            if (names.empty() || names.back() != key.section)
                names.emplace_back(key.section);
        return names;
    }();
    return sections;
}

AvatarConfig default_avatar_config() {
    return AvatarConfig{};
}

PreferencesConfig default_preferences() {
    PreferencesConfig preferences;
    // The language is detected at each call rather than cached, so defaults follow the system
    // language at that moment.
    preferences.language = detect_ui_language();
    return preferences;
}

AppConfig default_app_config() {
    AppConfig config;
    // AppConfig's members already hold these values except the language; assigning preferences
    // here puts the detected language in place of the member default "en-US".
    config.avatar = default_avatar_config();
    config.preferences = default_preferences();
    return config;
}

OrderedJson config_to_json(const AppConfig& config) {
    OrderedJson root = OrderedJson::object();
    root["version"] = config.version;
    // The accessors need a mutable AppConfig, so constness is cast away; the visitor below only
    // reads through the pointer.
    AppConfig& source = const_cast<AppConfig&>(config); // the key table hands out mutable fields; only read here
    for (const auto& key : config_keys()) {
        // operator[] creates the section object on its first key, so each section appears once, in
        // table order.
        OrderedJson& section = root[key.section];
        std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                // A NaN or infinite double becomes null, since JSON has no form for it. Integers,
                // booleans and strings are written unchanged.
                if constexpr (std::is_same_v<T, double>)
                    section[key.name] = std::isfinite(*field) ? OrderedJson(*field) : OrderedJson(nullptr);
                else
                    section[key.name] = *field;
            },
            key.field(source));
    }
    return root;
}

} // namespace moxtail::config
