/*
 * Builds the single table of commands that pages may invoke, and looks rows up by name. Each row
 * pairs a name with its arguments in decoding order, whether it runs inside the dispatch or as a
 * task, whether the body receives the calling window, and an invoker that either wraps a body
 * function or, from not_built, stays empty. The short helpers below only set an Argument's key and
 * type, so each row reads as one line. command_table builds the list once and keeps it for the
 * rest of the program, and find returns pointers into it.
 */
#include "commands/command_table.h"

#include "avatars/commands.h"
#include "commands/fixed_answers.h"
#include "commands/records.h"
#include "config/commands.h"
#include "pet_window/commands.h"
#include "surface_windows/commands.h"

namespace moxtail::commands {

namespace {

namespace cfg = config::commands;

// The key is matched exactly against the member names of the call's argument object.
Argument text(std::string key) {
    return {std::move(key), ArgType::text};
}
Argument boolean(std::string key) {
    return {std::move(key), ArgType::boolean};
}
Argument number(std::string key) {
    return {std::move(key), ArgType::number};
}
Argument optional_text(std::string key) {
    return {std::move(key), ArgType::optional_text};
}
Argument optional_unsigned(std::string key) {
    return {std::move(key), ArgType::optional_unsigned};
}
Argument byte_list(std::string key) {
    return {std::move(key), ArgType::byte_list};
}
Argument any_json(std::string key) {
    return {std::move(key), ArgType::any_json};
}
// Only the spec's address is kept, so the spec must outlive every table that holds this argument.
// Decoding later passes this pointer to read_record.
Argument record(std::string key, const RecordSpec& spec) {
    return {std::move(key), ArgType::record, &spec};
}
Argument record_list(std::string key, const RecordSpec& spec) {
    return {std::move(key), ArgType::record_list, &spec};
}
// The members list is also held by address, and a decoded value must equal one of its entries
// exactly.
Argument enumerated(std::string key, const std::vector<std::string>& members) {
    return {std::move(key), ArgType::enumerated, nullptr, &members};
}

// The four numbers come in this order, and a body taking a rectangle must list its parameters in
// the same order, because values are handed over by position.
std::vector<Argument> rectangle() {
    return {number("x"), number("y"), number("width"), number("height")};
}

// Short names for the Kind and window columns of the rows below.
constexpr Kind sync = Kind::sync;
constexpr Kind task = Kind::task;
// move_pet_window pairs calling_window with body_with_window, whose runner passes the window label
// right after app. Runners made by body() ignore the label.
constexpr bool calling_window = true;
constexpr bool no_window = false;

// Each call builds the rows anew, and command_table calls this only once. A row's argument list
// must match its body's parameters in count, order and ArgValue alternative, because the runner
// fetches the I-th value with std::get for the I-th parameter, and std::get throws on the wrong
// alternative.
std::vector<Command> all_commands() {
    // not_built rows still carry full argument lists, so calls to them get the same key and type
    // checks. Only three rows run as tasks: emit_surface_window_event, ask_ai_chat and
    // ask_ai_chat_stream.
    return {
        {"get_app_about", {}, sync, no_window, body(get_app_about)},
        {"get_config", {}, sync, no_window, body(cfg::get_config)},
        {"set_language", {text("language")}, sync, no_window, body(cfg::set_language)},
        {"set_appearance", {text("appearance")}, sync, no_window, body(cfg::set_appearance)},
        {"set_liveliness", {number("liveliness")}, sync, no_window, body(cfg::set_liveliness)},
        {"set_avatar_size", {number("size")}, sync, no_window, body(cfg::set_avatar_size)},
        {"set_bubble_style",
         {number("bubbleScale"), number("bubbleTextSize")},
         sync,
         no_window,
         body(cfg::set_bubble_style)},
        {"set_active_avatar", {text("avatarId")}, sync, no_window, body(cfg::set_active_avatar)},
        {"set_avatar_base_facing", {text("baseFacing")}, sync, no_window, body(cfg::set_avatar_base_facing)},
        {"set_teleport_animation", {number("teleportMs")}, sync, no_window, body(cfg::set_teleport_animation)},
        {"set_normal_animation_speed", {number("normalSpeed")}, sync, no_window, body(cfg::set_normal_animation_speed)},
        {"set_onboarding_help_done", {boolean("helpDone")}, sync, no_window, body(cfg::set_onboarding_help_done)},
        {"set_play_collectible_skin", {text("collectibleSkin")}, sync, no_window, body(cfg::set_play_collectible_skin)},
        {"set_screen_capture_allowed",
         {boolean("allowScreenCapture")},
         sync,
         no_window,
         body(cfg::set_screen_capture_allowed)},
        {"list_avatars", {}, sync, no_window, body(avatars::commands::list_avatars)},
        {"remove_avatar", {text("avatarId")}, sync, no_window, body(avatars::commands::remove_avatar)},
        {"open_custom_avatar_url", {}, sync, no_window, body(avatars::commands::open_custom_avatar_url)},
        {"upload_avatar",
         {text("originalName"), byte_list("bytes")},
         sync,
         no_window,
         body(avatars::commands::upload_avatar)},
        {"get_cursor_position", {}, sync, no_window, body(pet_window::commands::get_cursor_position)},
        {"get_display_bounds", {}, sync, no_window, body(pet_window::commands::get_display_bounds)},
        {"screen_tutor_target_point",
         {number("x"), number("y")},
         sync,
         no_window,
         body(pet_window::commands::screen_tutor_target_point)},
        {"focus_pet_window", {}, sync, no_window, body(pet_window::commands::focus_pet_window)},
        {"get_platform_windows", {}, sync, no_window, body(get_platform_windows)},
        {"release_pet_keyboard_focus", {}, sync, no_window, body(release_pet_keyboard_focus)},
        {"get_control_permission_status", {}, sync, no_window, body(get_control_permission_status)},
        {"move_pet_window", rectangle(), sync, calling_window,
         body_with_window(surface_windows::commands::move_pet_window)},
        {"show_quib_menu", rectangle(), sync, no_window, body(surface_windows::commands::show_quib_menu)},
        {"hide_quib_menu", {}, sync, no_window, body(surface_windows::commands::hide_quib_menu)},
        {"open_ai_chat_settings", {}, sync, no_window, body(surface_windows::commands::open_ai_chat_settings)},
        {"open_help_window", {}, sync, no_window, body(surface_windows::commands::open_help_window)},
        {"hide_help_window", {}, sync, no_window, body(surface_windows::commands::hide_help_window)},
        {"open_about_window", {}, sync, no_window, body(surface_windows::commands::open_about_window)},
        {"hide_about_window", {}, sync, no_window, body(surface_windows::commands::hide_about_window)},
        {"open_notifications_window", {}, sync, no_window, body(surface_windows::commands::open_notifications_window)},
        {"hide_notifications_window", {}, sync, no_window, body(surface_windows::commands::hide_notifications_window)},
        {"show_play_game_menu", {}, sync, no_window, body(surface_windows::commands::show_play_game_menu)},
        {"hide_play_game_menu", {}, sync, no_window, body(surface_windows::commands::hide_play_game_menu)},
        {"select_play_game", {text("gameId")}, sync, no_window, body(surface_windows::commands::select_play_game)},
        {"show_deda_chat_surface", rectangle(), sync, no_window,
         body(surface_windows::commands::show_deda_chat_surface)},
        {"hide_deda_chat_surface", {}, sync, no_window, body(surface_windows::commands::hide_deda_chat_surface)},
        {"show_screen_osd",
         {record_list("points", screen_osd_point_arg()), optional_unsigned("durationMs")},
         sync,
         no_window,
         not_built()},
        {"hide_screen_osd", {}, sync, no_window, not_built()},
        {"surface_window_ready",
         {text("label")},
         sync,
         no_window,
         body(surface_windows::commands::surface_window_ready)},
        {"emit_surface_window_event",
         {text("label"), text("event"), any_json("payload")},
         task,
         no_window,
         body(surface_windows::commands::emit_surface_window_event)},
        {"get_ai_chat_config", {}, sync, no_window, not_built()},
        {"set_ai_chat_config", {record("patch", ai_chat_config_patch())}, sync, no_window, not_built()},
        {"probe_ai_chat_provider",
         {enumerated("provider", ai_provider_ids()), optional_text("customPath")},
         sync,
         no_window,
         not_built()},
        {"ask_ai_chat",
         {text("message"), optional_text("imageDataUrl"), optional_text("imagePath")},
         task,
         no_window,
         not_built()},
        {"ask_ai_chat_stream",
         {text("message"), optional_text("imageDataUrl"), optional_text("imagePath"), text("requestId")},
         task,
         calling_window,
         not_built()},
        {"capture_context_window", rectangle(), sync, no_window, not_built()},
        {"diagnose_screen_context_capture", rectangle(), sync, no_window, not_built()},
        {"get_screen_capture_permission_status", {}, sync, no_window, body(get_screen_capture_permission_status)},
        {"request_screen_capture_permission", {}, sync, no_window, body(request_screen_capture_permission)},
        {"get_notifications", {}, sync, no_window, not_built()},
        {"ingest_notifications_feed", {record("feed", notifications_feed())}, sync, no_window, not_built()},
        {"set_notifications_feed_url", {text("feedUrl")}, sync, no_window, not_built()},
        {"mark_notification_read", {text("key")}, sync, no_window, not_built()},
        {"record_notifications_refresh_failure", {text("error")}, sync, no_window, not_built()},
        {"open_notification_link", {text("url")}, sync, no_window, not_built()},
    };
}

} // namespace

// The index is built once and the rows never change afterwards, so the stored indices and the
// pointers find returns stay valid for the table's life.
CommandTable::CommandTable(std::vector<Command> commands) : m_commands(std::move(commands)) {
    // emplace does not overwrite. If two rows shared a name, the first would win and find could
    // never reach the later one.
    for (std::size_t i = 0; i < m_commands.size(); ++i)
        m_index.emplace(m_commands[i].name, i);
}

// Example: find("get_config") returns the second row, while find("Get_Config") and find("
// get_config") return nullptr.
const Command* CommandTable::find(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_commands[it->second];
}

// The function-local static is built on the first call, using the thread-safe initialization the
// language guarantees. It lives until the program exits, so pointers from find stay valid.
const CommandTable& command_table() {
    static const CommandTable table(all_commands());
    return table;
}

} // namespace moxtail::commands
