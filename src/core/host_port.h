#pragma once

#include "core/result.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moxtail {

// How a window is created. Sizes and positions are logical pixels.
struct WindowDescription {
    std::string label;
    std::string title;
    std::string page; // path under the app origin, e.g. "index.html"
    double width = 800;
    double height = 600;
    double min_width = 0;
    double min_height = 0;
    std::optional<double> x;
    std::optional<double> y;
    bool transparent = false;
    bool decorations = true;
    bool shadow = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool focus = true; // take the keyboard focus when shown the first time
    bool visible = true;
};

struct WindowGeometry {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double scale_factor = 1;
    bool visible = false;
};

// One monitor in physical pixels, as the host's screens report it.
struct MonitorInfo {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale_factor = 1;
    bool primary = false;
};

// Window events the host reports to the window-event hook.
enum class WindowEvent { CloseRequested, Focused, Unfocused, Moved, Resized, Destroyed };

struct TrayMenuEntry {
    std::string id; // empty for a separator
    std::string label;
};

// What the core needs of the desktop host. The Qt host implements it; tests use an in-memory fake.
// Window methods must be called on the event-loop thread (use App::run_on_main from elsewhere).
class HostPort {
public:
    virtual ~HostPort() = default;

    // Thread: any. payload_json is one JSON text.
    virtual void emit_all(const std::string& event, const std::string& payload_json) = 0;
    virtual void emit_to(const std::string& label, const std::string& event, const std::string& payload_json) = 0;
    // Thread: any. Runs at once on the event-loop thread, else queued to it (FIFO).
    virtual void run_on_main(std::function<void()> task) = 0;
    virtual bool on_main_thread() const = 0;

    // Thread: event loop.
    virtual Result<void> create_window(const WindowDescription& description) = 0;
    virtual bool window_exists(const std::string& label) const = 0;
    virtual Result<void> show_window(const std::string& label) = 0;
    virtual Result<void> hide_window(const std::string& label) = 0;
    virtual Result<void> close_window(const std::string& label) = 0;
    virtual Result<void> focus_window(const std::string& label) = 0;
    virtual Result<void> move_window(const std::string& label, double x, double y) = 0;
    virtual Result<void> resize_window(const std::string& label, double width, double height) = 0;
    // Moves and resizes in one step.
    virtual Result<void> set_window_geometry(const std::string& label, double x, double y, double width,
                                             double height) = 0;
    virtual Result<void> set_always_on_top(const std::string& label, bool on) = 0;
    virtual Result<void> set_skip_taskbar(const std::string& label, bool skip) = 0;
    virtual Result<void> set_decorations(const std::string& label, bool decorations) = 0;
    virtual Result<void> set_ignore_cursor_events(const std::string& label, bool ignore) = 0;
    virtual Result<WindowGeometry> window_geometry(const std::string& label) const = 0;
    virtual std::vector<MonitorInfo> monitors() const = 0;

    // Thread: any. Serves files below path through the asset route from now on.
    virtual Result<void> allow_asset_folder(const std::string& path) = 0;

    // Thread: event loop. Menu clicks reach the menu-event hook with the entry id.
    virtual Result<void> create_tray(const std::string& id, const std::string& tooltip,
                                     const std::vector<TrayMenuEntry>& entries) = 0;
    virtual Result<void> set_tray_item_label(const std::string& id, const std::string& label) = 0;

    // Thread: any. Ends the event loop; the process exits with status.
    virtual void request_exit(int status) = 0;
};

} // namespace moxtail
