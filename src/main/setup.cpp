/*
 * Runs the start-up hook. Steps supplied by other subsystems are called in a fixed order, and the
 * pet window's flags are set directly through the host. Only the avatar-folder and input-polling
 * steps can end set-up with an error. When the tray cannot be built, the pet window falls back to
 * having a frame and a taskbar entry.
 */
#include "main/setup.h"

#include "core/warning.h"
#include "main/tray.h"

namespace moxtail::startup {

namespace {

// Window flags are cosmetic: their errors are ignored.
void prepare_pet_window(const App& app, const SetupSteps& steps) {
    HostPort& host = app.host();
    // Returns without touching flags when the pet window is absent, and set-up carries on.
    if (!host.window_exists(pet_window_label))
        return;
    (void)host.set_always_on_top(pet_window_label, true);
    (void)host.set_skip_taskbar(pet_window_label, true);
    (void)host.set_decorations(pet_window_label, false);
    if (steps.install_keymenu_filter)
        (void)steps.install_keymenu_filter(app, pet_window_label);
}

// Without a tray the pet window must stay reachable through the taskbar and its frame.
void set_up_tray(const App& app, const SetupSteps& steps) {
    std::string language = steps.current_language ? steps.current_language(app) : std::string();
    auto built = tray::build_tray(app, language.empty() ? "en-US" : language);
    if (built)
        return;
    warn("failed to set up tray; continuing without tray: " + built.error_text());
    HostPort& host = app.host();
    if (!host.window_exists(pet_window_label))
        return;
    (void)host.set_skip_taskbar(pet_window_label, false);
    (void)host.set_decorations(pet_window_label, true);
}

} // namespace

Result<void> setup_app(const App& app, const SetupSteps& steps) {
    if (steps.create_ai_runtime_registry)
        steps.create_ai_runtime_registry(app);
    if (steps.allow_avatar_folder) {
        // A failure here returns before the pet window, tray, surface windows or polling are
        // touched.
        auto allowed = steps.allow_avatar_folder(app);
        if (!allowed)
            return allowed;
    }
    // Must run before the tray. A tray failure then undoes the skip-taskbar and no-frame settings,
    // and nothing re-applies them afterwards.
    prepare_pet_window(app, steps);
    set_up_tray(app, steps);
    if (steps.prepare_surface_windows)
        steps.prepare_surface_windows(app);
    // Polling starts last, so its result becomes set-up's result.
    if (steps.start_input_polling)
        return steps.start_input_polling(app);
    return success();
}

} // namespace moxtail::startup
