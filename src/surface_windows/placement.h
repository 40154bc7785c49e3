#pragma once

#include "core/app.h"
#include "core/host_port.h"
#include "core/result.h"
#include "platform/desktop.h"
#include "surface_windows/surface_window_table.h"

#include <functional>
#include <optional>
#include <vector>

namespace moxtail::surface_windows {

// Managed state: where placement reads the pointer and the monitors (physical pixels). An empty member, or no
// PlacementSource at all, falls back to the host's monitors and an unknown cursor.
struct PlacementSource {
    std::function<Result<platform::PhysicalPoint>(const App&)> cursor;
    std::function<Result<std::vector<MonitorInfo>>(const App&)> monitors;
};

// Top-left of a 520-wide window of that height, 12 right of and below the cursor and kept 8 inside the cursor's
// monitor (else the primary one); the cursor plus 12 without a monitor; (96, 96) without a cursor.
// Thread: any. Never fails.
SurfacePoint cursor_anchored_position(const App& app, double height);

// Top-left that centres a width x height window on the cursor's monitor (else the primary one), at least 8 inside
// its top-left corner; (96, 96) without a monitor. Thread: any. Never fails.
SurfacePoint centered_on_cursor_monitor(const App& app, double width, double height);

// The logical rectangle of the first monitor that holds the logical point (right and bottom edges excluded), else
// of the primary monitor; without one, 1280 x 800 around the point. Thread: any. Never fails.
SurfaceRect monitor_bounds_at_point(const App& app, double x, double y);

// A position coordinate: not finite -> 0, else clamped to -100000..100000.
double repair_coordinate(double value);
// A size: not finite -> fallback, else clamped to 1..4096.
double repair_size(double value, double fallback);
SurfacePoint repair_position(SurfacePoint point);

} // namespace moxtail::surface_windows
