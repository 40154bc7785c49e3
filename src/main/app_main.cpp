/*
 * Drives the process from start to exit. It checks for an X display, builds the fixed context on a
 * helper thread, and resolves the data folder. It then creates the host, installs hooks that route
 * set-up, commands, tray-menu and window events to their subsystems, registers the surface-window
 * state, and runs the event loop. Afterwards the app is shut down and the host torn down. If a
 * task still holds the app, the process ends at once with the loop's status. Any failure before
 * the loop prints one line on stderr and returns fatal_status.
 */
#include "main/app_main.h"

#include "avatars/commands.h"
#include "commands/dispatch.h"
#include "config/config_file.h"
#include "host/host_application.h"
#include "main/app_context.h"
#include "main/setup.h"
#include "main/tray.h"
#include "pet_window/desktop_source.h"
#include "pet_window/modifier_listener.h"
#include "platform/paths.h"
#include "surface_windows/placement.h"
#include "surface_windows/surface_actions.h"
#include "surface_windows/surface_windows.h"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace moxtail {

namespace {

// Returned for every failure before the event loop starts.
constexpr int fatal_status = 101;
// 8 × 1024 × 1024 = 8,388,608 bytes, matching the 8MiB in the error text.
constexpr std::size_t context_stack_bytes = 8u * 1024 * 1024;

// out points at the caller's optional. It stays alive because the caller joins the thread before
// reading it.
void* build_context_on_thread(void* out) {
    *static_cast<std::optional<AppContext>*>(out) = generated_context();
    return nullptr;
}

// Builds the context on its own thread with a large stack and waits for it.
std::optional<AppContext> build_context() {
    // Stays empty if the thread never assigns it, and the check after the join reports that case.
    std::optional<AppContext> context;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_bytes);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, build_context_on_thread, &context);
    // Only pthread_create needs the attributes, so they are destroyed before its result is
    // checked.
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
        return std::nullopt;
    }
    // Blocks until generated_context has returned, which makes build_context synchronous.
    pthread_join(thread, nullptr);
    if (!context)
        std::fprintf(stderr, "creating the generated context failed\n");
    return context;
}

// The set-up steps that other subsystems own.
startup::SetupSteps setup_steps() {
    startup::SetupSteps steps;
    steps.allow_avatar_folder = avatars::allow_avatar_folder;
    // The key-menu filter subclasses a Win32 window; on X11 the handle is of another kind.
    steps.install_keymenu_filter = [](const App&, const std::string&) -> Result<void> {
        return fail("the window handle is not a Win32 window handle");
    };
    steps.start_input_polling = [](const App& app) { return pet_window::start_modifier_key_listener(app); };
    // Loading the configuration for the tray labels creates config.yaml on first start.
    steps.current_language = [](const App& app) { return config::current_language(app); };
    steps.prepare_surface_windows = surface_windows::prepare_surface_windows;
    return steps;
}

host::HostHooks host_hooks() {
    host::HostHooks hooks;
    // A fresh SetupSteps is built each time the hook runs.
    hooks.setup = [](const App& app) { return startup::setup_app(app, setup_steps()); };
    hooks.command = [](const App& app, bridge::CommandCall& call) { return commands::dispatch_command(app, call); };
    hooks.menu_event = [](const App& app, const std::string& id) { tray::handle_tray_menu_event(app, id); };
    // Passed straight through to the surface-window handler, without a wrapping lambda.
    hooks.window_event = surface_windows::handle_surface_window_event;
    return hooks;
}

// The surface windows' state and the tray's window actions, registered before any window exists.
void manage_surface_windows(const App& app) {
    // The manager starts empty; the surface windows fill it later.
    app.manage(std::make_shared<surface_windows::SurfaceWindowManager>());
    auto placement = std::make_shared<surface_windows::PlacementSource>();
    // A missing pointer position becomes an error here, while the monitor list is passed on as is,
    // even when empty.
    placement->cursor = [](const App& handle) -> Result<platform::PhysicalPoint> {
        // desktop_source makes and manages a platform source on first use, so both callbacks share
        // one connection.
        auto position = pet_window::desktop_source(handle)->cursor_position();
        if (!position)
            return fail("the pointer position cannot be read");
        return *position;
    };
    placement->monitors = [](const App& handle) -> Result<std::vector<MonitorInfo>> {
        return pet_window::desktop_source(handle)->monitors();
    };
    app.manage(std::move(placement));
    auto actions = std::make_shared<tray::TrayActions>();
    actions->open_settings = surface_windows::open_settings_surface;
    actions->open_notifications = surface_windows::open_notifications_surface;
    actions->open_help = surface_windows::open_help_surface;
    actions->open_about = surface_windows::open_about_surface;
    actions->toggle_quib = surface_windows::toggle_quib_visibility;
    app.manage(std::move(actions));
}

} // namespace

int app_main(int argc, char** argv) {
    // Writing to the pipe of a child that exited must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Checked first, so no thread is started and no folder is touched without a display.
    if (auto display = host::HostApplication::check_display(); !display) {
        std::fprintf(stderr,
                     "error while running Moxtail: %s\n"
                     "Moxtail needs an X display. Without one, run it under Xvfb: xvfb-run -a make run\n",
                     display.error_text().c_str());
        return fatal_status;
    }
    auto context = build_context();
    if (!context)
        return fatal_status;

    // Resolved before the host exists, because the host takes the folder at construction.
    auto data_dir = platform::app_data_dir();
    if (!data_dir) {
        std::fprintf(stderr, "error while running Moxtail: %s\n", data_dir.error_text().c_str());
        return fatal_status;
    }
    host::HostApplication host(argc, argv, *data_dir);
    host.set_hooks(host_hooks());
    manage_surface_windows(host.app());
    // Blocks in the event loop until it ends; status is the loop's result, for example 0 after
    // Quit.
    const int status = host.run(context->main_window);
    // Runs while the host still exists. A false result means some task still holds the app handle.
    const bool drained = host.app().shutdown();
    host.teardown();
    if (!drained) {
        // A task still holds the handle: end without running destructors under it.
        std::fflush(nullptr);
        // _Exit skips atexit handlers and static destructors, so stdio buffers are flushed by hand
        // first.
        std::_Exit(status);
    }
    return status;
}

} // namespace moxtail
