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

// Payload true when the play-menu window was shown, false when it was hidden or closed; to the window main.
inline constexpr const char* quib_play_game_menu_visibility = "quib-play-game-menu-visibility";
// Payload the chosen game id; to the window main.
inline constexpr const char* quib_play_game_selected = "quib-play-game-selected";
// Payload the text "<action name>: <error>" of a failed window action; to every window.
inline constexpr const char* quib_surface_error = "quib-surface-error";
// Payload the id of the settings panel to open ("deda-chat"); to the window quib-menu only.
inline constexpr const char* quib_open_settings_panel = "quib-open-settings-panel";
// Payload null; to the window moxtail-help, which goes back to its first step.
inline constexpr const char* quib_guide_reset = "quib-guide-reset";
// Payload the overlay's points and duration; to the window screen-osd once its page is ready.
inline constexpr const char* moxtail_screen_osd_show = "moxtail-screen-osd-show";

} // namespace moxtail::events
