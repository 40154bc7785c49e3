/*
 * Implements the configuration commands as read-modify-write steps over the saved file. Each
 * setter hands a small edit to change. change loads the configuration, applies the edit, saves it
 * to config_path and emits config_changed_event with the JSON form. answer then turns the result
 * into the reply. Inputs are repaired rather than refused: non-finite numbers fall back to
 * defaults or stored values, and numbers are clamped into ranges.
 */
#include "config/commands.h"

#include "config/config_file.h"
#include "config/language.h"
#include "tray/tray_menu.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace moxtail::config::commands {

namespace {

// max is applied before min, so when low exceeds high the result is high.
double clamp(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// Load, change, save, broadcast, answer. The change always starts from the file's content.
Result<AppConfig> change(const App& app, const std::function<void(AppConfig&)>& apply) {
    // Each failure returns before anything is written or emitted, so listeners see only
    // configurations that were saved.
    auto config = load_config(app);
    if (!config)
        return config.error();
    apply(*config);
    auto path = config_path(app);
    if (!path)
        return path.error();
    if (auto saved = save_config(app, *path, *config); !saved)
        return saved.error();
    app.emit(config_changed_event, config_to_json(*config));
    return config;
}

Result<OrderedJson> answer(const Result<AppConfig>& config) {
    if (!config)
        return config.error();
    return config_to_json(*config);
}

Result<OrderedJson> set(const App& app, const std::function<void(AppConfig&)>& apply) {
    return answer(change(app, apply));
}

// The shape of the three range setters: repair both stored limits, then clamp the value between them.
struct Range {
    double floor;
    double ceiling;
    double lower_fallback;
    double upper_fallback;
};

// Order matters. lower is repaired first, upper is clamped to at least the new lower, then value
// is placed between them. Example for avatar size, {0.01, 4}: min 0.2, max NaN, argument 5 gives
// lower 0.2, upper fallback 4, value 4. A NaN argument keeps the stored value, clamped into the
// repaired limits.
void set_in_range(double& lower, double& upper, double& value, double argument, const Range& range) {
    lower = std::isfinite(lower) ? clamp(lower, range.floor, range.ceiling) : range.lower_fallback;
    upper = std::isfinite(upper) ? clamp(upper, lower, range.ceiling) : range.upper_fallback;
    value = clamp(std::isfinite(argument) ? argument : value, lower, upper);
}

} // namespace

Result<OrderedJson> get_config(const App& app) {
    auto config = load_config(app);
    if (!config)
        return config.error();
    auto path = config_path(app);
    if (!path)
        return path.error();
    // Saves even though nothing changed, so the file is rewritten in the form load_config
    // returned.
    if (auto saved = save_config(app, *path, *config); !saved)
        return saved.error();
    return config_to_json(*config);
}

Result<OrderedJson> set_language(const App& app, const std::string& language) {
    auto config = change(app, [&](AppConfig& c) { c.preferences.language = normalize_language(language); });
    // The tray is relabeled only after a successful save, and it receives the normalized language
    // rather than the raw argument.
    if (config)
        tray::relabel_tray(app, config->preferences.language);
    return answer(config);
}

Result<OrderedJson> set_appearance(const App& app, const std::string& appearance) {
    return set(app, [&](AppConfig& c) { c.preferences.appearance = normalize_appearance(appearance); });
}

Result<OrderedJson> set_liveliness(const App& app, double liveliness) {
    return set(
        app, [&](AppConfig& c) { c.behavior.liveliness = clamp(std::isfinite(liveliness) ? liveliness : 0.5, 0, 1); });
}

Result<OrderedJson> set_avatar_size(const App& app, double size) {
    // The defaults are built once and captured by reference; this is valid because set runs the
    // edit before returning.
    const AvatarConfig defaults = default_avatar_config();
    return set(app, [&](AppConfig& c) {
        set_in_range(c.avatar.min_size, c.avatar.max_size, c.avatar.size, size,
                     {0.01, 4, defaults.min_size, defaults.max_size});
    });
}

Result<OrderedJson> set_bubble_style(const App& app, double bubble_scale, double bubble_text_size) {
    return set(app, [&](AppConfig& c) {
        // Non-finite inputs fall back to 0.7 and 12, the member defaults; otherwise, for example,
        // a scale of 2 stores 1.6 and a text size of 5 stores 9.
        c.layout.bubble_scale = std::isfinite(bubble_scale) ? clamp(bubble_scale, 0.5, 1.6) : 0.7;
        c.layout.bubble_text_size = std::isfinite(bubble_text_size) ? clamp(bubble_text_size, 9, 28) : 12;
    });
}

Result<OrderedJson> set_active_avatar(const App& app, const std::string& avatar_id) {
    return set(app, [&](AppConfig& c) {
        // A blank or whitespace-only id restores the default id. Any other id is stored untrimmed,
        // so " cat " stays " cat ".
        c.avatar.active_id = trim_white_space(avatar_id).empty() ? default_avatar_config().active_id : avatar_id;
    });
}

Result<OrderedJson> set_avatar_base_facing(const App& app, const std::string& base_facing) {
    return set(app, [&](AppConfig& c) { c.avatar.base_facing = normalize_base_facing(base_facing); });
}

Result<OrderedJson> set_teleport_animation(const App& app, double teleport_ms) {
    return set(app, [&](AppConfig& c) {
        auto& a = c.animation;
        set_in_range(a.teleport_min_ms, a.teleport_max_ms, a.teleport_ms, teleport_ms, {100, 3000, 100, 3000});
    });
}

Result<OrderedJson> set_normal_animation_speed(const App& app, double normal_speed) {
    return set(app, [&](AppConfig& c) {
        auto& a = c.animation;
        set_in_range(a.normal_min_speed, a.normal_max_speed, a.normal_speed, normal_speed, {0.1, 3, 0.1, 3});
    });
}

Result<OrderedJson> set_onboarding_help_done(const App& app, bool help_done) {
    return set(app, [&](AppConfig& c) { c.onboarding.help_done = help_done; });
}

Result<OrderedJson> set_play_collectible_skin(const App& app, const std::string& collectible_skin) {
    return set(app, [&](AppConfig& c) { c.play.collectible_skin = normalize_collectible_skin(collectible_skin); });
}

Result<OrderedJson> set_screen_capture_allowed(const App& app, bool allow_screen_capture) {
    return set(app, [&](AppConfig& c) { c.privacy.allow_screen_capture = allow_screen_capture; });
}

} // namespace moxtail::config::commands
