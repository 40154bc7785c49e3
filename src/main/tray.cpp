/*
 * Builds the tray through the host and routes its menu events to the actions that other code
 * registers as TrayActions state. Each item id maps to a pointer to a TrayActions member, so a
 * single lookup finds the function to call. Quit and the quib toggle are handled before that
 * lookup.
 */
#include "main/tray.h"

#include "tray/tray_menu.h"

#include <map>

namespace moxtail::tray {

namespace {

using WindowAction = std::function<Result<void>(const App&)> TrayActions::*;

// A function-local static, built once on first use.
const std::map<std::string, WindowAction>& window_actions() {
    static const std::map<std::string, WindowAction> actions{
        {"tray-settings", &TrayActions::open_settings},
        {"tray-notifications", &TrayActions::open_notifications},
        {"tray-help", &TrayActions::open_help},
        {"tray-about", &TrayActions::open_about},
    };
    return actions;
}

} // namespace

Result<void> build_tray(const App& app, const std::string& language) {
    auto built = app.host().create_tray(tray_id, tray_tooltip, menu_entries(language, load_unread_count(app)));
    if (!built)
        return built;
    app.manage(std::make_shared<TrayMenuItems>(TrayMenuItems{item_ids()}));
    return success();
}

void handle_tray_menu_event(const App& app, const std::string& id) {
    if (id == "tray-quit") {
        // Handled before the TrayActions lookup, so Quit works even when no actions are
        // registered.
        app.host().request_exit(0);
        return;
    }
    auto actions = app.state<TrayActions>();
    if (!actions)
        return;
    // The toggle is handled apart from the map because its action returns void rather than a
    // Result.
    if (id == "tray-toggle-quib") {
        if (actions->toggle_quib)
            actions->toggle_quib(app);
        return;
    }
    auto it = window_actions().find(id);
    if (it == window_actions().end())
        return;
    // Applies the member pointer to the managed object; for example, "tray-help" selects
    // actions->open_help.
    const auto& action = (*actions).*(it->second);
    if (action)
        (void)action(app);
}

} // namespace moxtail::tray
