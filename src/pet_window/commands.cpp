/*
 * Implements the pet-window commands. The geometry commands read through the app's desktop source
 * and leave the formatting to geometry.h. Focusing acts at once on the main thread and otherwise
 * queues the work to it.
 */
#include "pet_window/commands.h"

#include "core/warning.h"
#include "pet_window/geometry.h"

namespace moxtail::pet_window::commands {

namespace {

// Must equal the label given to the pet window in the generated context.
constexpr const char* pet_window_label = "main";

Result<OrderedJson> focus_now(HostPort& host) {
    if (!host.window_exists(pet_window_label))
        return fail("main window unavailable");
    auto focused = host.focus_window(pet_window_label);
    // The host's error is passed on unchanged.
    if (!focused)
        return focused.error();
    return OrderedJson();
}

} // namespace

Result<OrderedJson> get_cursor_position(const App& app) {
    return cursor_position(*desktop_source(app));
}

Result<OrderedJson> get_display_bounds(const App& app) {
    return display_bounds(*desktop_source(app));
}

Result<OrderedJson> screen_tutor_target_point(const App& app, double x, double y) {
    return screen_target_point(*desktop_source(app), x, y);
}

Result<OrderedJson> focus_pet_window(const App& app) {
    HostPort& host = app.host();
    if (host.on_main_thread())
        return focus_now(host);
    // From another thread, the command answers empty at once. A later focus failure becomes a
    // warning, not the command's error.
    app.run_on_main([&host] {
        auto focused = focus_now(host);
        if (!focused)
            warn("cannot focus the pet window: " + focused.error_text());
    });
    return OrderedJson();
}

} // namespace moxtail::pet_window::commands
