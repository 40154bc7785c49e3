#pragma once

#include "core/app.h"
#include "core/result.h"

#include <functional>
#include <string>

namespace moxtail::tray {

// Managed state: the window actions of the tray menu, filled by whoever owns the surface windows. A missing
// entry (or no TrayActions at all) makes that item do nothing.
struct TrayActions {
    // The settings window 520 x 420 next to the cursor.
    std::function<Result<void>(const App&)> open_settings;
    std::function<Result<void>(const App&)> open_notifications;
    std::function<Result<void>(const App&)> open_help;
    std::function<Result<void>(const App&)> open_about;
    std::function<void(const App&)> toggle_quib;
};

// Builds the tray "moxtail-tray" with the tooltip "Moxtail" and its six items labelled for language (the
// Notifications item with the unread count of tray::UnreadCountSource), then registers TrayMenuItems. Nothing
// is registered when it fails.
// Thread: event loop. Failure: the host's tray error text.
Result<void> build_tray(const App& app, const std::string& language);

// The menu-event hook: runs the action of a tray item id; other ids are ignored, and so are the actions' errors.
// "tray-quit" asks the host to end the event loop with status 0.
// Thread: event loop.
void handle_tray_menu_event(const App& app, const std::string& id);

} // namespace moxtail::tray
