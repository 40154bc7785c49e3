/*
 * Places surface windows in logical pixels using the pointer and the monitor list. read_cursor and
 * read_monitors prefer a PlacementSource in the app state and fall back as described at each
 * function. monitor_at_cursor picks the monitor under the pointer, else the primary one. logical
 * divides that monitor's physical rectangle by its scale. clamp_inside keeps a window edge_margin
 * inside the chosen monitor. The repair functions bound raw coordinates and sizes coming from
 * callers.
 */
#include "surface_windows/placement.h"

#include <algorithm>
#include <cmath>

namespace moxtail::surface_windows {

namespace {

// Bounds used only by the repair functions at the end of the file.
constexpr double coordinate_limit = 100000;
constexpr double max_size = 4096;
constexpr double anchored_width = 520;
constexpr double cursor_gap = 12;
constexpr double edge_margin = 8;
constexpr SurfacePoint no_cursor_position{96, 96};

// A monitor in logical pixels.
struct LogicalMonitor {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double scale = 1;
};

// A scale factor the platform got wrong counts as 1, so no position turns infinite.
LogicalMonitor logical(const MonitorInfo& monitor) {
    // Example: x 2880 and width 2880 at scale 1.5 give a logical left of 1920 and a width of 1920.
    const double scale = std::isfinite(monitor.scale_factor) && monitor.scale_factor > 0 ? monitor.scale_factor : 1.0;
    return {monitor.x / scale, monitor.y / scale, monitor.width / scale, monitor.height / scale, scale};
}

// No source or no cursor function means no cursor. A failing cursor read also counts as no cursor,
// and its error is dropped.
std::optional<platform::PhysicalPoint> read_cursor(const App& app) {
    auto source = app.state<PlacementSource>();
    if (!source || !source->cursor)
        return std::nullopt;
    auto cursor = source->cursor(app);
    if (!cursor)
        return std::nullopt;
    return cursor.value();
}

// Without a source function this asks the host. When the source's own read fails, the result is
// nullopt, with no fallback to the host.
std::optional<std::vector<MonitorInfo>> read_monitors(const App& app) {
    auto source = app.state<PlacementSource>();
    if (!source || !source->monitors)
        return app.host().monitors();
    auto monitors = source->monitors(app);
    if (!monitors)
        return std::nullopt;
    return monitors.value();
}

// The monitor that holds the physical point, else the primary one.
std::optional<LogicalMonitor> monitor_at_cursor(const App& app, const std::optional<platform::PhysicalPoint>& cursor) {
    auto monitors = read_monitors(app);
    if (!monitors)
        return std::nullopt;
    // The cursor is still physical here, and it is matched against the physical monitor
    // rectangles.
    if (cursor)
        if (const MonitorInfo* under = platform::monitor_at(*monitors, cursor->x, cursor->y))
            return logical(*under);
    const MonitorInfo* primary = platform::primary_monitor(*monitors);
    if (!primary)
        return std::nullopt;
    return logical(*primary);
}

// max never drops below min, so a window larger than the monitor sticks to low + 8. Example: low
// 0, extent 1920, size 520 give the range 8..1392, and a value of 1500 becomes 1392.
double clamp_inside(double value, double low, double extent, double size) {
    const double min = low + edge_margin;
    const double max = std::max(low + extent - size - edge_margin, min);
    return std::clamp(value, min, max);
}

} // namespace

SurfacePoint cursor_anchored_position(const App& app, double height) {
    auto cursor = read_cursor(app);
    if (!cursor)
        return no_cursor_position;
    auto monitor = monitor_at_cursor(app, cursor);
    if (!monitor)
        return {cursor->x + cursor_gap, cursor->y + cursor_gap};
    // The cursor is divided by its monitor's scale to match the logical rectangle. Example: x 3000
    // at scale 1.5 gives 2000 + 12 = 2012 before clamping.
    return {clamp_inside(cursor->x / monitor->scale + cursor_gap, monitor->left, monitor->width, anchored_width),
            clamp_inside(cursor->y / monitor->scale + cursor_gap, monitor->top, monitor->height, height)};
}

SurfacePoint centered_on_cursor_monitor(const App& app, double width, double height) {
    auto monitor = monitor_at_cursor(app, read_cursor(app));
    if (!monitor)
        return no_cursor_position;
    // The offset is never below 8, so a window wider than the monitor starts at left + 8. Example:
    // width 1920 and window 520 give an offset of 700.
    return {monitor->left + std::max((monitor->width - width) / 2, edge_margin),
            monitor->top + std::max((monitor->height - height) / 2, edge_margin)};
}

SurfaceRect monitor_bounds_at_point(const App& app, double x, double y) {
    std::optional<LogicalMonitor> taken;
    auto monitors = read_monitors(app);
    if (monitors) {
        for (const auto& monitor : *monitors) {
            const LogicalMonitor bounds = logical(monitor);
            // Here x and y are logical and tested against each logical rectangle. It is half-open,
            // so a shared edge belongs to the right or lower monitor.
            if (bounds.left <= x && x < bounds.left + bounds.width && bounds.top <= y &&
                y < bounds.top + bounds.height) {
                taken = bounds;
                break;
            }
        }
        if (!taken)
            if (const MonitorInfo* primary = platform::primary_monitor(*monitors))
                taken = logical(*primary);
    }
    // A zero-size monitor is rejected too, which leads to the 1280 x 800 box whose corner is 640
    // left of and 400 above the point.
    if (taken && taken->width > 0 && taken->height > 0)
        return {taken->left, taken->top, taken->width, taken->height};
    return {repair_coordinate(x - 640), repair_coordinate(y - 400), 1280, 800};
}

double repair_coordinate(double value) {
    // NaN and infinities become 0.
    return std::isfinite(value) ? std::clamp(value, -coordinate_limit, coordinate_limit) : 0.0;
}

double repair_size(double value, double fallback) {
    // The fallback is returned as given and is not clamped.
    return std::isfinite(value) ? std::clamp(value, 1.0, max_size) : fallback;
}

SurfacePoint repair_position(SurfacePoint point) {
    return {repair_coordinate(point.x), repair_coordinate(point.y)};
}

} // namespace moxtail::surface_windows
