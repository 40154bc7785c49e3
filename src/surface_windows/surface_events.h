#pragma once

namespace moxtail::surface_windows {

// The settings panel that the core asks the settings page to open.
inline constexpr const char* ai_chat_panel_id = "deda-chat";

namespace events {

// To every window; payload: the text "<action name>: <error>" of a failed window action.
inline constexpr const char* surface_error = "quib-surface-error";
// To "quib-menu"; payload: the id of the settings panel to open.
inline constexpr const char* open_settings_panel = "quib-open-settings-panel";
// To "moxtail-help"; payload: null. The guide goes back to its first step.
inline constexpr const char* guide_reset = "quib-guide-reset";
// To "main"; payload: the chosen game id.
inline constexpr const char* play_game_selected = "quib-play-game-selected";
// To "screen-osd"; payload: the overlay's points and duration.
inline constexpr const char* screen_osd_show = "moxtail-screen-osd-show";

} // namespace events

} // namespace moxtail::surface_windows
