#pragma once

#include <optional>
#include <string>
#include <vector>

namespace moxtail::surface_windows {

inline constexpr const char* pet_window_label = "main";
inline constexpr const char* quib_menu_label = "quib-menu";
inline constexpr const char* play_menu_label = "play-menu";
inline constexpr const char* deda_chat_label = "deda-chat";
inline constexpr const char* screen_osd_label = "screen-osd";
inline constexpr const char* help_label = "moxtail-help";
inline constexpr const char* about_label = "moxtail-about";
inline constexpr const char* notifications_label = "moxtail-notifications";

// Where an anchored window sits against its parent.
enum class SurfaceAnchorSide { left, right, above, below };

// The window follows its parent; the offsets are added to the computed position.
struct SurfaceAnchor {
    std::string parent_label;
    double offset_x = 0;
    double offset_y = 0;
    SurfaceAnchorSide side = SurfaceAnchorSide::above;
};

// Showing the window emits event with true to the windows labelled target; hiding or closing it, with false.
struct VisibilityNotice {
    std::string target_label;
    std::string event;
    bool operator==(const VisibilityNotice&) const = default;
};

// The constant description of one secondary window. Sizes are logical pixels.
struct SurfaceWindowSpec {
    std::optional<VisibilityNotice> visibility_notice;
    std::string label;
    std::string title;
    std::string page;
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    std::optional<SurfaceAnchor> anchor;
    bool resizable = false;
    bool undecorated = true;
    bool transparent = true;
    bool shadow = false;
    bool always_on_top = true;
    bool skip_taskbar = true;
    bool accept_first_mouse = true; // X11 has no such setting: ignored
    bool destroy_on_close = false;  // hiding closes the window, and a close request goes through
};

// Logical pixels.
struct SurfaceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct SurfacePoint {
    double x = 0;
    double y = 0;
    bool operator==(const SurfacePoint&) const = default;
};

// The seven surface windows in their fixed order: preparation, the pet toggle and the anchored re-placing walk it.
// Thread: any.
const std::vector<SurfaceWindowSpec>& surface_window_table();

// The row of label. Thread: any. Failure: none when no row has that label.
const SurfaceWindowSpec* find_surface_window_spec(const std::string& label);

// The row of label, for labels of the table. Thread: any.
const SurfaceWindowSpec& surface_window_spec(const std::string& label);

} // namespace moxtail::surface_windows
