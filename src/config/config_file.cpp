/*
 * Locates, loads, repairs and saves config.yaml. Loading creates the file from the defaults when
 * it is absent. Otherwise it reads the file as UTF-8 text, parses it, then runs migrate_config and
 * normalize_config in that order. Saving creates the folder, renders the YAML and writes the
 * header plus that text through the atomic writer, along with the write faults the App holds as
 * state. Failures come back as a Result carrying a readable message.
 */
#include "config/config_file.h"

#include "config/language.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace moxtail::config {

namespace {

// Equality within a tiny absolute tolerance, so the migration replaces only a setting that still
// holds one exact value and leaves every edited value alone.
bool same(double a, double b) {
    return std::fabs(a - b) < 2.220446049250313e-16;
}

double clamp(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// Binary mode hands the bytes to the parser unchanged, and text that is not valid UTF-8 is refused
// before any YAML parsing sees it.
Result<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(std::string("cannot read ") + config_file_name + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return fail(std::string("cannot read ") + config_file_name + ": " + std::strerror(errno));
    std::string content = text.str();
    if (!is_valid_utf8(content))
        return fail(std::string("cannot read ") + config_file_name + ": stream did not contain valid UTF-8");
    return content;
}

const WriteFaults* faults_of(const App& app) {
    return app.state<WriteFaults>().get();
}

} // namespace

Result<std::filesystem::path> config_path(const std::filesystem::path& app_data_dir) {
    if (app_data_dir.empty())
        return fail("cannot find the app data folder");
    return app_data_dir / config_file_name;
}

Result<std::filesystem::path> config_path(const App& app) {
    return config_path(app.app_data_dir());
}

// The blocks are cumulative: each runs for every version at or below its number, so a version 1
// file passes through all of them and a version 6 file starts at the v <= 6 block. For example, an
// avatar_menu_height of 252 becomes 380 while 300 stays. The version becomes current_version only
// inside the last block, which every version up to 10 reaches.
void migrate_config(AppConfig& c) {
    std::uint32_t v = c.version;
    if (v <= 1) {
        if (same(c.layout.avatar_menu_width, 220))
            c.layout.avatar_menu_width = 240;
        if (same(c.layout.avatar_menu_height, 252))
            c.layout.avatar_menu_height = 380;
    }
    if (v <= 2) {
        double source = c.motion.standby_teleport_ms;
        // Example: a standby_teleport_ms of 5000 gives 3000, 50 gives 100, and NaN or infinity
        // gives 520.
        c.animation.teleport_ms = std::isfinite(source) ? clamp(source, 100, 3000) : 520;
        if (same(c.layout.avatar_menu_height, 336))
            c.layout.avatar_menu_height = 380;
    }
    if (v <= 3) {
        c.animation.normal_speed = 1;
        c.animation.normal_min_speed = 0.1;
        c.animation.normal_max_speed = 3;
        c.animation.normal_speed_step = 0.05;
    }
    if (v <= 5) {
        c.behavior.free_rest_chatter_probability = 0.36;
        c.behavior.free_rest_chatter_min_gap_ms = 9000;
        c.behavior.free_rest_chatter_jitter_ms = 18000;
    }
    if (v <= 6)
        c.avatar.base_facing = "right";
    if (v <= 7)
        c.play.collectible_skin = "coin";
    if (v <= 9)
        c.onboarding.help_done = false;
    if (v <= 10) {
        if (same(c.avatar.size, 0.72))
            c.avatar.size = 0.8;
        if (same(c.avatar.min_size, 0.4))
            c.avatar.min_size = 0.2;
        c.layout.bubble_text_size = 12;
        c.layout.bubble_scale = 0.7;
        c.version = current_version;
    }
}

// Text settings go through the normalizers, and non-finite floats take fallbacks. The three avatar
// sizes end ordered as min_size <= size <= max_size <= 4.
void normalize_config(AppConfig& c) {
    const AvatarConfig defaults = default_avatar_config();
    if (trim_white_space(c.avatar.active_id).empty() || c.avatar.active_id == "default")
        c.avatar.active_id = defaults.active_id;
    c.avatar.base_facing = normalize_base_facing(c.avatar.base_facing);
    c.play.collectible_skin = normalize_collectible_skin(c.play.collectible_skin);
    c.preferences.language = normalize_language(c.preferences.language);
    c.preferences.appearance = normalize_appearance(c.preferences.appearance);
    c.layout.bubble_scale = std::isfinite(c.layout.bubble_scale) ? clamp(c.layout.bubble_scale, 0.5, 1.6) : 0.7;
    c.layout.bubble_text_size = std::isfinite(c.layout.bubble_text_size) ? clamp(c.layout.bubble_text_size, 9, 28) : 12;
    double& min_size = c.avatar.min_size;
    min_size = std::isfinite(min_size) && min_size > 0 ? clamp(min_size, 0.01, 4) : defaults.min_size;
    double& max_size = c.avatar.max_size;
    // A max_size of 1.2 or less, above 4, or not finite becomes 4, and it is then raised to
    // min_size if needed. Example: min_size 0.3, max_size 2, size 2.5 keeps max_size at 2 and
    // clamps size to 2.
    if (!std::isfinite(max_size) || max_size <= 1.2 || max_size > 4)
        max_size = 4;
    max_size = clamp(max_size, min_size, 4);
    double& size = c.avatar.size;
    size = clamp(std::isfinite(size) ? size : defaults.size, min_size, max_size);
}

Result<void> save_config(const std::filesystem::path& path, const AppConfig& config, const WriteFaults* faults) {
    if (path.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return fail("cannot create folder " + path.parent_path().string() + ": " + error.message());
    }
    // Rendering comes first, so a configuration that cannot be rendered (a text field with invalid
    // UTF-8) fails before the file on disk is touched.
    auto yaml = config_to_yaml(config);
    if (!yaml)
        return yaml.error();
    return write_file_atomically(path, config_header + *yaml, faults);
}

Result<void> save_config(const App& app, const std::filesystem::path& path, const AppConfig& config) {
    return save_config(path, config, faults_of(app));
}

Result<AppConfig> load_config(const std::filesystem::path& app_data_dir, const WriteFaults* faults) {
    auto path = config_path(app_data_dir);
    if (!path)
        return path.error();
    std::error_code error;
    auto status = std::filesystem::status(*path, error);
    // A missing file is not an error here: its status then shows no regular file and the defaults
    // get written. Any other status error fails the load.
    if (error && error != std::errc::no_such_file_or_directory)
        return fail(std::string("cannot read ") + config_file_name + ": " + error.message());
    if (!std::filesystem::is_regular_file(status)) {
        AppConfig defaults = default_app_config();
        // If saving the defaults fails, the load fails too. The defaults returned here skip
        // migration and normalization.
        if (auto saved = save_config(*path, defaults, faults); !saved)
            return saved.error();
        return defaults;
    }
    auto text = read_text(*path);
    if (!text)
        return text.error();
    auto config = parse_config_yaml(*text);
    if (!config)
        return fail(std::string("config.yaml 解析失败: ") + config.error_text());
    // Migration must come first: it fills settings such as bubble_scale that normalize_config then
    // clamps.
    migrate_config(*config);
    normalize_config(*config);
    return config;
}

Result<AppConfig> load_config(const App& app) {
    return load_config(app.app_data_dir(), faults_of(app));
}

// Any load failure, including an unparseable file, falls back to "en-US", and a missing file is
// created by the load.
std::string current_language(const std::filesystem::path& app_data_dir) {
    auto config = load_config(app_data_dir);
    return config ? config->preferences.language : "en-US";
}

std::string current_language(const App& app) {
    auto config = load_config(app);
    return config ? config->preferences.language : "en-US";
}

} // namespace moxtail::config
