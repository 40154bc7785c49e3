/*
 * Command bodies that turn surface-window work into JSON answers. Most show and hide commands wrap
 * a routine through post or post_hide, which hand it to post_surface_action. The command therefore
 * answers only whether the work could be queued; a routine's own failure is reported later, as a
 * warning and an event. move_pet_window, select_play_game and the ready commands call their
 * operation directly instead.
 */
#include "surface_windows/commands.h"

#include "core/events.h"
#include "surface_windows/ready_delivery.h"
#include "surface_windows/surface_actions.h"
#include "surface_windows/surface_windows.h"

#include <algorithm>
#include <array>

namespace moxtail::surface_windows::commands {

namespace {

// Success becomes a null JSON value, and an error passes through unchanged.
Result<OrderedJson> answer(const Result<void>& done) {
    if (!done)
        return done.error();
    return OrderedJson();
}

Result<OrderedJson> post(const App& app, const std::string& action, SurfaceRoutine routine) {
    return answer(post_surface_action(app, action, std::move(routine)));
}

Result<OrderedJson> post_hide(const App& app, const std::string& action, const std::string& label) {
    return answer(post_surface_hide(app, action, label));
}

// Binds a fixed rectangle into a SurfaceRoutine. rect is captured by value, so it is still valid
// when the routine runs later on the event loop.
SurfaceRoutine with_rect(Result<void> (*routine)(const App&, const SurfaceRect&), SurfaceRect rect) {
    return [routine, rect](const App& handle) { return routine(handle, rect); };
}

} // namespace

// Not posted: the host's move or resize error reaches the caller directly.
Result<OrderedJson> move_pet_window(const App& app, const std::string& window, double x, double y, double width,
                                    double height) {
    return answer(surface_windows::move_pet_window(app, window, {x, y, width, height}));
}

Result<OrderedJson> show_quib_menu(const App& app, double x, double y, double width, double height) {
    return post(app, "show quib menu", with_rect(show_quib_menu_at, {x, y, width, height}));
}

Result<OrderedJson> hide_quib_menu(const App& app) {
    return post_hide(app, "hide quib menu", quib_menu_label);
}

Result<OrderedJson> open_ai_chat_settings(const App& app) {
    return post(app, "open AI Chat settings", open_ai_chat_settings_task);
}

Result<OrderedJson> open_help_window(const App& app) {
    return post(app, "open help window", open_help_surface);
}

Result<OrderedJson> hide_help_window(const App& app) {
    return post_hide(app, "hide help window", help_label);
}

Result<OrderedJson> open_about_window(const App& app) {
    return post(app, "open about window", open_about_surface);
}

Result<OrderedJson> hide_about_window(const App& app) {
    return post_hide(app, "hide about window", about_label);
}

Result<OrderedJson> open_notifications_window(const App& app) {
    return post(app, "open notifications window", open_notifications_surface);
}

Result<OrderedJson> hide_notifications_window(const App& app) {
    return post_hide(app, "hide notifications window", notifications_label);
}

Result<OrderedJson> show_play_game_menu(const App& app) {
    return post(app, "show play menu", open_play_menu_surface);
}

Result<OrderedJson> hide_play_game_menu(const App& app) {
    return post_hide(app, "hide play menu", play_menu_label);
}

Result<OrderedJson> show_deda_chat_surface(const App& app, double x, double y, double width, double height) {
    return post(app, "show deda chat", with_rect(show_deda_chat_above, {x, y, width, height}));
}

Result<OrderedJson> hide_deda_chat_surface(const App& app) {
    return post_hide(app, "hide deda chat", deda_chat_label);
}

// game_id must equal one of the six ids exactly, since the comparison is std::string against each
// C string. An unknown id emits nothing and leaves the picker open.
Result<OrderedJson> select_play_game(const App& app, const std::string& game_id) {
    static const std::array<const char*, 6> games{"raw",       "coinRush",   "rainning",
                                                  "bossDodge", "mouseTease", "basketToss"};
    if (std::find(games.begin(), games.end(), game_id) == games.end())
        return fail("Unknown play game");
    app.emit_to(pet_window_label, events::quib_play_game_selected, OrderedJson(game_id));
    (void)hide_surface_window(app, surface_window_spec(play_menu_label));
    return OrderedJson();
}

// The manager creates an entry for a label it has not recorded, so this marks it known and ready
// as well.
Result<OrderedJson> surface_window_ready(const App& app, const std::string& label) {
    return answer(surface_window_manager(app).mark_surface_window_ready(label));
}

// Blocks the calling task while emit_when_ready polls for readiness.
Result<OrderedJson> emit_surface_window_event(const App& app, const std::string& label, const std::string& event,
                                              const Json& payload) {
    return answer(emit_when_ready(app, label, event, OrderedJson(payload)));
}

} // namespace moxtail::surface_windows::commands
