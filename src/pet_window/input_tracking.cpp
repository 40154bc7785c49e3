/*
 * Turns polled key and button readings into app events: edges of the Control and Alt keys, double
 * presses, a long Alt hold, and pointer button edges sent only to the window labelled main. Each
 * function compares one reading with a small record that the caller keeps between passes, so
 * watch_pass must be given the same WatchState on every pass. All timing comes from the app
 * clock's monotonic time.
 */
#include "pet_window/input_tracking.h"

#include "core/events.h"

namespace moxtail::pet_window {

namespace {

constexpr const char* pet_window_label = "main";

void emit_option_state(const App& app, bool down) {
    app.emit(events::quib_option_state, down);
}

void emit_pointer(const App& app, const char* kind) {
    app.emit_to(pet_window_label, events::quib_global_pointer, kind);
}

} // namespace

void emit_option_state_down(const App& app) {
    emit_option_state(app, true);
}

void track_modifier_key(const App& app, ModifierKeyState& key, bool down, bool play_key, bool reports_state) {
    // Only edges count; a repeated reading of the same state changes nothing, which also keeps
    // hold_reported from being cleared while the key stays held.
    if (key.down == down)
        return;
    key.down = down;
    key.hold_reported = false;
    if (!down) {
        key.pressed_at.reset();
        if (reports_state)
            emit_option_state(app, false);
        return;
    }
    Instant now = app.clock().monotonic();
    key.pressed_at = now;
    if (reports_state)
        emit_option_state(app, true);
    // A press within 70 ms of the last counted press has already updated pressed_at and the state
    // event, but takes no part in tap counting.
    if (key.last_press && now - *key.last_press < press_debounce)
        return;
    key.last_press = now;
    // Example: counted presses at 0 ms and 300 ms form a double press; at 0 ms and 400 ms, the
    // second press becomes a new first tap.
    if (!key.first_tap || now - *key.first_tap > double_press_window) {
        key.first_tap = now;
        return;
    }
    key.first_tap.reset();
    if (!play_key) {
        app.emit(events::quib_control_double, nullptr);
        return;
    }
    app.emit(events::quib_play_toggle, nullptr);
    // After the toggle, quib-option-state true goes out again while the key is still down.
    if (reports_state)
        emit_option_state_down(app);
}

void poll_pointer_buttons(const App& app, PointerButtons& buttons, bool left_down, bool right_down) {
    // While the left button stays down, every pass emits left-dragged, not only on a change; the
    // right button reports only its press.
    if (left_down)
        emit_pointer(app, buttons.left_down ? "left-dragged" : "left-down");
    else if (buttons.left_down)
        emit_pointer(app, "left-up");
    if (right_down && !buttons.right_down)
        emit_pointer(app, "right-down");
    buttons.left_down = left_down;
    buttons.right_down = right_down;
}

void watch_pass(const App& app, WatchState& state, const platform::InputState& input) {
    track_modifier_key(app, state.control, input.control, false, false);
    track_modifier_key(app, state.alt, input.alt, true, true);
    ModifierKeyState& alt = state.alt;
    if (alt.down && !alt.hold_reported && alt.pressed_at &&
        std::chrono::duration_cast<std::chrono::seconds>(app.clock().monotonic() - *alt.pressed_at) >= game_menu_hold) {
        alt.hold_reported = true;
        app.emit(events::quib_play_game_menu_request, nullptr);
    }
    poll_pointer_buttons(app, state.buttons, input.left, input.right);
}

} // namespace moxtail::pet_window
