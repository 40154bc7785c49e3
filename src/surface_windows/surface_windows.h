#pragma once

#include "core/app.h"
#include "core/host_port.h"
#include "core/result.h"
#include "surface_windows/surface_window_manager.h"
#include "surface_windows/surface_window_table.h"

#include <string>
#include <vector>

namespace moxtail::surface_windows {

// The registered manager. A process that never registered it is broken: it stops here. Thread: any.
SurfaceWindowManager& surface_window_manager(const App& app);

// Window operations on the rows of the table. Errors are the host's texts unchanged, or "surface window manager
// lock poisoned". Thread: event loop, for each of them.

// Finds or creates (hidden) the row's window and records it; answers whether it was created now.
Result<bool> ensure_surface_window(const App& app, const SurfaceWindowSpec& spec);
// Always on top, skip taskbar and decorations from the row, then the rectangle's position and size.
Result<void> apply_surface_geometry(const App& app, const SurfaceWindowSpec& spec, const SurfaceRect& rect);
// Moves a hidden anchored window to its pending place first, shows it and sends the row's notice (true).
Result<void> show_surface_window(const App& app, const SurfaceWindowSpec& spec);
// Sends the row's notice (false), then hides the window (closes it for destroy-on-close rows). A window that
// does not exist only has its state reset.
Result<void> hide_surface_window(const App& app, const SurfaceWindowSpec& spec);
// Moves each visible row anchored to parent_label next to parent when its position changed.
Result<void> place_anchored_surfaces(const App& app, const std::vector<SurfaceWindowSpec>& specs,
                                     const std::string& parent_label, const SurfaceRect& parent);

// The window-event hook for every window: on a surface window a close request becomes a hide (true: keep the
// window), and a destroyed window's state is reset. Other windows and events are ignored (false).
// Thread: event loop.
bool handle_surface_window_event(const App& app, const std::string& label, WindowEvent event);

// Creates the seven windows hidden, in table order; one that fails is reported as
// "warning: failed to prepare <label> surface window: <error>" and the next is tried. Thread: event loop.
void prepare_surface_windows(const App& app);

// Shows the pet (on top again) when it is hidden or unknown, else hides it; hides every surface window either
// way. Ignores every failure. Thread: event loop.
void toggle_quib_visibility(const App& app);

// Moves and resizes the calling window (repaired rectangle), then re-places the windows anchored to it.
// Thread: event loop. Failure: the host's move or resize error, or an anchoring error.
Result<void> move_pet_window(const App& app, const std::string& window, const SurfaceRect& rect);

} // namespace moxtail::surface_windows
