#pragma once

#include "core/json.h"
#include "pet_window/desktop_source.h"

namespace moxtail::pet_window {

// Logical pixels are physical pixels divided by a monitor's scale factor. None of these fails: a lookup that
// finds nothing falls back to the primary monitor, then to "available" false or the scale 1. Thread: any
// thread that may use desktop.

// {available, left, top, width, height}: the whole monitor under the pointer, else the primary monitor.
OrderedJson display_bounds(DesktopSource& desktop);
// {available, x, y}: the pointer, divided by the scale of the monitor under it, else of the primary, else 1.
OrderedJson cursor_position(DesktopSource& desktop);
// {available, x, y, scaleFactor}: a physical point, clamped to -100000..100000, in logical pixels of the
// monitor that holds it, else of the primary monitor.
OrderedJson screen_target_point(DesktopSource& desktop, double x, double y);

} // namespace moxtail::pet_window
