#pragma once

#include "core/app.h"
#include "core/result.h"

#include <functional>
#include <string>

namespace moxtail::startup {

// The label of the pet window.
inline constexpr const char* pet_window_label = "main";

// The set-up steps that other subsystems own. An empty step is skipped.
struct SetupSteps {
    // Builds the AiRuntimeRegistry and registers it as managed state.
    std::function<void(const App&)> create_ai_runtime_registry;
    // Creates the avatars folder and allows it on the asset route. Its failure stops set-up.
    std::function<Result<void>(const App&)> allow_avatar_folder;
    // Keeps the Alt key from opening the window menu of the given window. Its failure is ignored.
    std::function<Result<void>(const App&, const std::string& label)> install_keymenu_filter;
    // The UI language of the tray labels ("zh-CN" or "en-US"); "en-US" when empty.
    std::function<std::string(const App&)> current_language;
    // Creates the surface windows hidden; reports its own failures.
    std::function<void(const App&)> prepare_surface_windows;
    // Starts the global input polling thread. Its failure stops set-up.
    std::function<Result<void>(const App&)> start_input_polling;
};

// The set-up hook, run once when the event loop is ready: the AI runtime registry, the avatars folder, the pet
// window's flags and key-menu filter, the tray (on failure one warning line, and the pet window gets its taskbar
// button and frame back), the surface windows, the input polling.
// Thread: event loop. Failure: the error of allow_avatar_folder or start_input_polling.
Result<void> setup_app(const App& app, const SetupSteps& steps);

} // namespace moxtail::startup
