#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

namespace moxtail::pet_window::commands {

// The geometry of the desktop for the pet page, in logical pixels; they never fail (see geometry.h).
// Thread: event loop.
Result<OrderedJson> get_cursor_position(const App& app);
Result<OrderedJson> get_display_bounds(const App& app);
Result<OrderedJson> screen_tutor_target_point(const App& app, double x, double y);

// Gives the pet window the keyboard focus. Thread: event loop (from elsewhere the focus is queued to it).
// Fails with "main window unavailable" or the host's text.
Result<OrderedJson> focus_pet_window(const App& app);

} // namespace moxtail::pet_window::commands
