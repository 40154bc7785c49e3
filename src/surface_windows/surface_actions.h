#pragma once

#include "core/app.h"
#include "core/result.h"
#include "surface_windows/surface_window_table.h"

#include <functional>
#include <string>

namespace moxtail::surface_windows {

// The show routines. Each makes sure its window exists, places it and shows it. Thread: event loop.
// Failure: the window operation's error text, unchanged.

// The settings window at the repaired rectangle (a width or height that is not finite: 520 or 420).
Result<void> show_quib_menu_at(const App& app, const SurfaceRect& rect);
// The game picker next to the cursor; showing it tells the pet page.
Result<void> open_play_menu_surface(const App& app);
// The guide centred on the cursor's monitor; then the guide is sent back to its first step.
Result<void> open_help_surface(const App& app);
Result<void> open_about_surface(const App& app);
Result<void> open_notifications_surface(const App& app);
// The chat window 360 x 260 centred 18 above the pet's rectangle, anchored so that it follows the pet.
Result<void> show_deda_chat_above(const App& app, const SurfaceRect& pet);
// The settings window next to the cursor with its AI chat panel, asked for now and once the page is ready.
Result<void> open_ai_chat_settings_task(const App& app);
// The tray's Settings item: the settings window 520 x 420 next to the cursor.
Result<void> open_settings_surface(const App& app);

using SurfaceRoutine = std::function<Result<void>(const App&)>;

// Runs routine on the event-loop thread: at once when called there, else queued. A failure becomes the line
// "warning: surface action failed: <action>: <error>" and the event quib-surface-error with "<action>: <error>"
// to every window. Thread: any. Failure: "<action>: Moxtail is shutting down" when it cannot be queued.
Result<void> post_surface_action(const App& app, const std::string& action, SurfaceRoutine routine);

// The posted hide of one row's window.
Result<void> post_surface_hide(const App& app, const std::string& action, const std::string& label);

} // namespace moxtail::surface_windows
