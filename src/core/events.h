#pragma once

// The names of the events that the core emits to the pages, with their payloads and targets.
namespace moxtail::events {

// Payload the text "ready"; to every window, once, when the global key and button watching starts.
inline constexpr const char* quib_control_listener_status = "quib-control-listener-status";
// Payload null; to every window, when Control is pressed twice within 340 ms.
inline constexpr const char* quib_control_double = "quib-control-double";
// Payload null; to every window, when Alt is pressed twice within 340 ms.
inline constexpr const char* quib_play_toggle = "quib-play-toggle";
// Payload true (Alt went down, and again right after quib-play-toggle) or false (Alt went up); to every window.
inline constexpr const char* quib_option_state = "quib-option-state";
// Payload null; to every window, once per press when Alt has been held for 3 whole seconds.
inline constexpr const char* quib_play_game_menu_request = "quib-play-game-menu-request";
// Payload "left-down", "left-dragged" (every poll while held), "left-up" or "right-down"; to the window main only.
inline constexpr const char* quib_global_pointer = "quib-global-pointer";

} // namespace moxtail::events
