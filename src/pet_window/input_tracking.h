#pragma once

#include "core/app.h"
#include "platform/input.h"

#include <chrono>
#include <optional>

namespace moxtail::pet_window {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::milliseconds press_debounce{70};
inline constexpr std::chrono::milliseconds double_press_window{340};
inline constexpr std::chrono::seconds game_menu_hold{3};

// The press record of one watched key (Control or Alt), owned by the polling thread.
struct ModifierKeyState {
    std::optional<Instant> last_press; // the last press that passed the debounce
    std::optional<Instant> first_tap;  // the first press of a possible double press
    std::optional<Instant> pressed_at; // when the key went down; absent while it is up
    bool down = false;
    bool hold_reported = false;
};

struct PointerButtons {
    bool left_down = false;
    bool right_down = false;
};

// Everything one pass of the polling loop remembers.
struct WatchState {
    ModifierKeyState control;
    ModifierKeyState alt;
    PointerButtons buttons;
};

// Feeds one reading of a key into its record; now is app.clock().monotonic(). A play key's double press emits
// quib-play-toggle, another key's quib-control-double; a key that reports its state emits quib-option-state
// on each edge. Thread: the polling thread (or any, for its own records).
void track_modifier_key(const App& app, ModifierKeyState& key, bool down, bool play_key, bool reports_state);
// Emits quib-option-state true. Thread: any.
void emit_option_state_down(const App& app);
// Emits the quib-global-pointer edges of one reading of the buttons to the window main, left before right.
// Thread: the polling thread.
void poll_pointer_buttons(const App& app, PointerButtons& buttons, bool left_down, bool right_down);
// One pass: Control, Alt, the Alt hold that asks for the game menu, then the buttons. Thread: the polling thread.
void watch_pass(const App& app, WatchState& state, const platform::InputState& input);

} // namespace moxtail::pet_window
