#pragma once

#include "core/app.h"
#include "core/json.h"
#include "core/result.h"

#include <string>

// The surface windows' command bodies. The window-action commands queue their work to the event loop (at once
// when called there) and answer null; a failure of the work is reported as "warning: surface action failed: "
// and quib-surface-error. Their own failure: "<action name>: Moxtail is shutting down".
namespace moxtail::surface_windows::commands {

// Thread: event loop. Failure: the host's move or resize error.
Result<OrderedJson> move_pet_window(const App& app, const std::string& window, double x, double y, double width,
                                    double height);

Result<OrderedJson> show_quib_menu(const App& app, double x, double y, double width, double height);
Result<OrderedJson> hide_quib_menu(const App& app);
Result<OrderedJson> open_ai_chat_settings(const App& app);
Result<OrderedJson> open_help_window(const App& app);
Result<OrderedJson> hide_help_window(const App& app);
Result<OrderedJson> open_about_window(const App& app);
Result<OrderedJson> hide_about_window(const App& app);
Result<OrderedJson> open_notifications_window(const App& app);
Result<OrderedJson> hide_notifications_window(const App& app);
Result<OrderedJson> show_play_game_menu(const App& app);
Result<OrderedJson> hide_play_game_menu(const App& app);
Result<OrderedJson> show_deda_chat_surface(const App& app, double x, double y, double width, double height);
Result<OrderedJson> hide_deda_chat_surface(const App& app);

// Tells the pet page the chosen game, then closes the game picker. Thread: event loop.
// Failure: "Unknown play game".
Result<OrderedJson> select_play_game(const App& app, const std::string& game_id);

// Thread: any. Failure: "surface window manager lock poisoned".
Result<OrderedJson> surface_window_ready(const App& app, const std::string& label);

// Waits up to 1.5 s for the page of label to be ready, then sends it the event. Thread: a task.
// Failure: "surface_not_ready", "surface window manager lock poisoned".
Result<OrderedJson> emit_surface_window_event(const App& app, const std::string& label, const std::string& event,
                                              const Json& payload);

} // namespace moxtail::surface_windows::commands
