#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <string>

namespace moxtail::config {

// Sent to every window with the whole configuration after a setter saved it.
inline constexpr const char* config_changed_event = "quib-config-changed";

} // namespace moxtail::config

// Each command loads config.yaml afresh and answers the whole configuration as JSON. The setters change one
// setting, save, broadcast quib-config-changed and answer; a load or save failure is answered with its text
// and nothing is broadcast. Thread: the command dispatch (one at a time).
namespace moxtail::config::commands {

// Writes the loaded configuration back, so a migrated or repaired file takes the current form. No event.
Result<OrderedJson> get_config(const App& app);
// Also relabels the tray items when the tray exists.
Result<OrderedJson> set_language(const App& app, const std::string& language);
Result<OrderedJson> set_appearance(const App& app, const std::string& appearance);
Result<OrderedJson> set_liveliness(const App& app, double liveliness);
Result<OrderedJson> set_avatar_size(const App& app, double size);
Result<OrderedJson> set_bubble_style(const App& app, double bubble_scale, double bubble_text_size);
Result<OrderedJson> set_active_avatar(const App& app, const std::string& avatar_id);
Result<OrderedJson> set_avatar_base_facing(const App& app, const std::string& base_facing);
Result<OrderedJson> set_teleport_animation(const App& app, double teleport_ms);
Result<OrderedJson> set_normal_animation_speed(const App& app, double normal_speed);
Result<OrderedJson> set_onboarding_help_done(const App& app, bool help_done);
Result<OrderedJson> set_play_collectible_skin(const App& app, const std::string& collectible_skin);
Result<OrderedJson> set_screen_capture_allowed(const App& app, bool allow_screen_capture);

} // namespace moxtail::config::commands
