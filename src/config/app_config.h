#pragma once

#include "core/json.h"
#include "core/result.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace moxtail::config {

inline constexpr std::uint32_t current_version = 11;

struct AvatarConfig {
    std::string active_id = "verovi";
    std::string base_facing = "right";
    double size = 0.8;
    double min_size = 0.2;
    double max_size = 4;
    double size_step = 0.05;

    bool operator==(const AvatarConfig&) const = default;
};

struct FrameConfig {
    double width = 192;
    double height = 208;
    std::uint64_t columns = 8;
    std::uint64_t rows = 9;

    bool operator==(const FrameConfig&) const = default;
};

struct LayoutConfig {
    double margin = 24;
    double bubble_width = 236;
    double bubble_height = 88;
    double bubble_scale = 0.7;
    double bubble_text_size = 12;
    double bubble_gap = 16;
    double bubble_top = 44;
    double avatar_menu_width = 240;
    double avatar_menu_height = 380;
    double avatar_menu_offset_x = 10;
    double avatar_menu_offset_y = 16;

    bool operator==(const LayoutConfig&) const = default;
};

struct PlatformConfig {
    double refresh_ms = 1200;
    double retry_ms = 3000;
    double min_width = 160;
    double min_height = 120;
    double edge_padding = 10;

    bool operator==(const PlatformConfig&) const = default;
};

struct MotionConfig {
    double initial_speed_x = 118;
    double default_run_speed_x = 110;
    double free_entry_speed_x = 130;
    double attach_speed = 900;
    double vertical_acceleration = 800;
    double horizontal_acceleration = 600;
    double jump_velocity_y = -420;
    double wall_climb_speed = 70;
    double standby_teleport_ms = 520;

    bool operator==(const MotionConfig&) const = default;
};

struct AnimationConfig {
    double normal_speed = 1;
    double normal_min_speed = 0.1;
    double normal_max_speed = 3;
    double normal_speed_step = 0.05;
    double teleport_ms = 520;
    double teleport_min_ms = 100;
    double teleport_max_ms = 3000;
    double teleport_step_ms = 100;

    bool operator==(const AnimationConfig&) const = default;
};

struct BehaviorConfig {
    double decision_min_ms = 1300;
    double decision_jitter_ms = 2600;
    double liveliness = 0.5;
    double idle_probability = 0.18;
    double pause_min_ms = 650;
    double pause_jitter_ms = 900;
    double floor_jump_probability = 0.2;
    double desktop_corner_climb_probability = 0.66;
    double roam_sigma_ratio = 0.26;
    double rest_probability = 0.24;
    double local_jump_probability = 0.16;
    double arc_jump_probability = 0.16;
    double platform_switch_probability = 0.12;
    double speed_jitter = 0.36;
    double acceleration_jitter = 0.48;
    double free_rest_chatter_probability = 0.36;
    double free_rest_chatter_min_gap_ms = 9000;
    double free_rest_chatter_jitter_ms = 18000;
    double bubble_close_ms = 240;
    double avatar_menu_close_ms = 180;
    double celebrate_ms = 720;

    bool operator==(const BehaviorConfig&) const = default;
};

struct SpawnConfig {
    double initial_x_ratio = 0.18;
    double initial_x_min = 32;
    double initial_x_max = 240;

    bool operator==(const SpawnConfig&) const = default;
};

struct StorageConfig {
    std::uint64_t max_sprite_bytes = 33554432;

    bool operator==(const StorageConfig&) const = default;
};

struct PlayConfig {
    std::string collectible_skin = "coin";

    bool operator==(const PlayConfig&) const = default;
};

struct PreferencesConfig {
    std::string language = "en-US"; // default_preferences puts the detected language here
    std::string appearance = "dark";

    bool operator==(const PreferencesConfig&) const = default;
};

struct PrivacyConfig {
    bool allow_screen_capture = true;

    bool operator==(const PrivacyConfig&) const = default;
};

struct OnboardingConfig {
    bool help_done = false;

    bool operator==(const OnboardingConfig&) const = default;
};

// The whole user configuration. The default member values are the defaults of every key.
struct AppConfig {
    std::uint32_t version = current_version;
    AvatarConfig avatar;
    FrameConfig frame;
    LayoutConfig layout;
    PlatformConfig platform;
    MotionConfig motion;
    AnimationConfig animation;
    BehaviorConfig behavior;
    SpawnConfig spawn;
    StorageConfig storage;
    PlayConfig play;
    PreferencesConfig preferences;
    PrivacyConfig privacy;
    OnboardingConfig onboarding;

    bool operator==(const AppConfig&) const = default;
};

// One leaf of the configuration, as the YAML and JSON forms and the tests walk it.
using FieldRef = std::variant<double*, std::uint64_t*, bool*, std::string*>;
struct ConfigKey {
    const char* section;
    const char* name;
    FieldRef (*field)(AppConfig&);
};

// The keys of all sections in declared order; a section's keys are consecutive. `version` is not in it.
const std::vector<ConfigKey>& config_keys();
// The thirteen section names in declared order.
const std::vector<std::string>& config_sections();

// Thread: any. Built afresh at every call, so the language is detected anew.
AppConfig default_app_config();
AvatarConfig default_avatar_config();
PreferencesConfig default_preferences();

// Thread: any. Fails with the reader's message, naming the key or value and its line and column.
Result<AppConfig> parse_config_yaml(const std::string& text);
// Thread: any. The block YAML of the whole configuration (without the file header).
Result<std::string> config_to_yaml(const AppConfig& config);
// Thread: any. Non-finite floats become null.
OrderedJson config_to_json(const AppConfig& config);

} // namespace moxtail::config
