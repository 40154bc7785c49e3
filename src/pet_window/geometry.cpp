/*
 * Converts desktop positions from physical pixels to the logical pixels of one monitor and packs
 * them into ordered JSON objects that carry an available flag. Each public function reads fresh
 * monitor and pointer data from the DesktopSource. It picks the monitor that holds the point,
 * falling back to the primary one. It then divides by that monitor's scale factor, which
 * usable_scale turns into 1 when it is zero, negative or not finite. When nothing can be read,
 * each returns zeros with available false rather than failing.
 */
#include "pet_window/geometry.h"

#include "platform/desktop.h"

#include <algorithm>
#include <cmath>

namespace moxtail::pet_window {

namespace {

// Bounds both the physical input and the logical result of screen_target_point, so a caller value
// such as 1e12 becomes 100000 before any monitor lookup.
constexpr double position_limit = 100000;

// A scale factor that is not a positive finite number counts as 1.
double usable_scale(double scale) {
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

const MonitorInfo* monitor_or_primary(const std::vector<MonitorInfo>& monitors,
                                      const std::optional<platform::PhysicalPoint>& point) {
    // Without a pointer reading, or with the point on no monitor, the primary monitor answers; the
    // result is still null when the list is empty.
    const MonitorInfo* found = point ? platform::monitor_at(monitors, point->x, point->y) : nullptr;
    return found ? found : platform::primary_monitor(monitors);
}

double scale_at(const std::vector<MonitorInfo>& monitors, const std::optional<platform::PhysicalPoint>& point) {
    const MonitorInfo* monitor = monitor_or_primary(monitors, point);
    return monitor ? usable_scale(monitor->scale_factor) : 1.0;
}

double clamp_position(double value) {
    return std::clamp(value, -position_limit, position_limit);
}

} // namespace

OrderedJson display_bounds(DesktopSource& desktop) {
    std::vector<MonitorInfo> monitors = desktop.monitors();
    const MonitorInfo* monitor = monitor_or_primary(monitors, desktop.cursor_position());
    OrderedJson bounds;
    if (!monitor) {
        bounds["available"] = false;
        bounds["left"] = 0.0;
        bounds["top"] = 0.0;
        bounds["width"] = 0.0;
        bounds["height"] = 0.0;
        return bounds;
    }
    double scale = usable_scale(monitor->scale_factor);
    // A monitor with zero width or height still reports its position and size, but is marked
    // unavailable.
    bounds["available"] = monitor->width != 0 && monitor->height != 0;
    // Example: a monitor at x 3840 with scale 2 gives left 1920 and, at width 2560, width 1280.
    bounds["left"] = monitor->x / scale;
    bounds["top"] = monitor->y / scale;
    bounds["width"] = monitor->width / scale;
    bounds["height"] = monitor->height / scale;
    return bounds;
}

OrderedJson cursor_position(DesktopSource& desktop) {
    OrderedJson position;
    auto pointer = desktop.cursor_position();
    if (!pointer) {
        position["available"] = false;
        position["x"] = 0.0;
        position["y"] = 0.0;
        return position;
    }
    double scale = scale_at(desktop.monitors(), pointer);
    position["available"] = true;
    position["x"] = pointer->x / scale;
    position["y"] = pointer->y / scale;
    return position;
}

OrderedJson screen_target_point(DesktopSource& desktop, double x, double y) {
    OrderedJson point;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        point["available"] = false;
        point["x"] = 0.0;
        point["y"] = 0.0;
        point["scaleFactor"] = 1.0;
        return point;
    }
    platform::PhysicalPoint clamped{clamp_position(x), clamp_position(y)};
    // The clamped point, not the raw one, picks the monitor, so the scale and the returned
    // coordinates refer to the same point.
    double scale = scale_at(desktop.monitors(), clamped);
    auto logical = [scale](double value) {
        double result = value / scale;
        // A usable scale can be below 1, so the result is clamped again: with scale 0.5, x 80000
        // becomes 160000 and then 100000.
        return std::isfinite(result) ? clamp_position(result) : 0.0;
    };
    point["available"] = true;
    point["x"] = logical(clamped.x);
    point["y"] = logical(clamped.y);
    point["scaleFactor"] = scale;
    return point;
}

} // namespace moxtail::pet_window
