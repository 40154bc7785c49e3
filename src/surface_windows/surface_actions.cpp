/*
 * Routines that make sure a surface window exists, place it and then show it, plus the machinery
 * that runs them on the event loop. post_surface_action queues a routine. run_surface_action
 * executes it and turns a failure into a warning line and a quib-surface-error event.
 */
#include "surface_windows/surface_actions.h"

#include "core/events.h"
#include "core/warning.h"
#include "surface_windows/placement.h"
#include "surface_windows/ready_delivery.h"
#include "surface_windows/surface_windows.h"

namespace moxtail::surface_windows {

namespace {

constexpr double chat_gap = 18;

// Geometry is applied first, so the window appears at its place. A geometry failure returns
// without showing.
Result<void> show_at(const App& app, const SurfaceWindowSpec& spec, const SurfaceRect& rect) {
    if (auto placed = apply_surface_geometry(app, spec, rect); !placed)
        return placed;
    return show_surface_window(app, spec);
}

// Ensures the row's window, then shows it at its own size with its top-left at position.
Result<void> show_row_at(const App& app, const SurfaceWindowSpec& spec, SurfacePoint position) {
    // The window must exist before its geometry can be applied.
    if (auto ensured = ensure_surface_window(app, spec); !ensured)
        return ensured.error();
    // Only the position is repaired; the size is the row's own spec size.
    const SurfacePoint repaired = repair_position(position);
    return show_at(app, spec, {repaired.x, repaired.y, spec.width, spec.height});
}

Result<void> show_centered(const App& app, const std::string& label) {
    const SurfaceWindowSpec& spec = surface_window_spec(label);
    return show_row_at(app, spec, centered_on_cursor_monitor(app, spec.width, spec.height));
}

void run_surface_action(const App& app, const std::string& action, const SurfaceRoutine& routine) {
    auto done = routine(app);
    if (done)
        return;
    const std::string message = action + ": " + done.error_text();
    warn("surface action failed: " + message);
    app.emit(events::quib_surface_error, OrderedJson(message));
}

} // namespace

Result<void> show_quib_menu_at(const App& app, const SurfaceRect& rect) {
    const SurfaceWindowSpec& spec = surface_window_spec(quib_menu_label);
    if (auto ensured = ensure_surface_window(app, spec); !ensured)
        return ensured.error();
    // A width or height that is not finite falls back to the spec's; any other is clamped to
    // 1..4096.
    return show_at(app, spec,
                   {repair_coordinate(rect.x), repair_coordinate(rect.y), repair_size(rect.width, spec.width),
                    repair_size(rect.height, spec.height)});
}

Result<void> open_play_menu_surface(const App& app) {
    const SurfaceWindowSpec& spec = surface_window_spec(play_menu_label);
    return show_row_at(app, spec, cursor_anchored_position(app, spec.height));
}

Result<void> open_help_surface(const App& app) {
    auto shown = show_centered(app, help_label);
    // The guide is reset only after a successful show.
    if (shown)
        app.emit_to(help_label, events::quib_guide_reset, OrderedJson());
    return shown;
}

Result<void> open_about_surface(const App& app) {
    return show_centered(app, about_label);
}

Result<void> open_notifications_surface(const App& app) {
    return show_centered(app, notifications_label);
}

Result<void> show_deda_chat_above(const App& app, const SurfaceRect& pet) {
    const SurfaceWindowSpec& spec = surface_window_spec(deda_chat_label);
    if (auto ensured = ensure_surface_window(app, spec); !ensured)
        return ensured.error();
    // A pet size that is not finite counts as 1, so the centring below stays finite.
    const SurfaceRect parent{repair_coordinate(pet.x), repair_coordinate(pet.y), repair_size(pet.width, 1),
                             repair_size(pet.height, 1)};
    // Example: pet x 100 and width 200 with chat width 360 give x = 100 + (200 - 360) / 2 = 20.
    // Pet y 500 and chat height 260 give y = 500 - 260 - 18 = 222.
    const SurfaceRect chat{parent.x + (parent.width - spec.width) / 2, parent.y - spec.height - chat_gap, spec.width,
                           spec.height};
    // The anchor is recorded against the repaired pet rectangle before showing. If it fails, the
    // chat is not shown.
    if (auto anchored = place_anchored_surfaces(app, {spec}, pet_window_label, parent); !anchored)
        return anchored;
    return show_at(app, spec, chat);
}

Result<void> open_settings_surface(const App& app) {
    const SurfaceWindowSpec& spec = surface_window_spec(quib_menu_label);
    // The computed rectangle is repaired again inside show_quib_menu_at.
    const SurfacePoint position = cursor_anchored_position(app, spec.height);
    return show_quib_menu_at(app, {position.x, position.y, spec.width, spec.height});
}

Result<void> open_ai_chat_settings_task(const App& app) {
    if (auto shown = open_settings_surface(app); !shown)
        return shown;
    // For a page that already listens; one that is still loading gets it from the task once it is ready.
    app.emit_to(quib_menu_label, events::quib_open_settings_panel, OrderedJson(ai_chat_panel_id));
    // The page may receive the panel request twice: once now, and once from the task after it
    // reports ready.
    emit_open_settings_panel(app);
    return success();
}

Result<void> post_surface_action(const App& app, const std::string& action, SurfaceRoutine routine) {
    // A handle that is shutting down drops queued work silently: say so instead of answering success.
    if (app.shutting_down())
        return fail(action + ": Moxtail is shutting down");
    // app and action are copied and routine is moved into the queued closure, so they stay valid
    // after this call returns.
    app.run_on_main([app, action, routine = std::move(routine)] { run_surface_action(app, action, routine); });
    return success();
}

Result<void> post_surface_hide(const App& app, const std::string& action, const std::string& label) {
    // Only the label is captured, and its spec is looked up when the routine runs on the event
    // loop.
    return post_surface_action(
        app, action, [label](const App& handle) { return hide_surface_window(handle, surface_window_spec(label)); });
}

} // namespace moxtail::surface_windows
