#pragma once

#include "bridge/call.h"
#include "core/app.h"
#include "host/asset_scope.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QApplication;
class QWebEngineProfile;

namespace moxtail::host {

class AppSchemeHandler;
class TrayIcon;
class WebWindow;

// The hooks the process entry registers with the host.
struct HostHooks {
    // Runs once on the event-loop thread after the first window exists; an error is fatal.
    std::function<Result<void>(const App&)> setup;
    // Takes a page call; false when the name is unknown (the host then answers it).
    std::function<bool(const App&, bridge::CommandCall&)> command;
    // Window events of every window; for CloseRequested, true keeps the window open.
    std::function<bool(const App&, const std::string& label, WindowEvent event)> window_event;
    // Tray menu clicks with the item id.
    std::function<void(const App&, const std::string& id)> menu_event;
};

// Our stand-in for the desktop web-view framework: one QApplication, the windows and their pages, the app
// scheme, the tray, and the App handle the core uses.
class HostApplication : public HostPort {
public:
    // Checks that an X display can be opened. Failure: "cannot open the X display ...".
    static Result<void> check_display();
    // Registers the scheme and the engine's process-wide switches, then builds the QApplication.
    HostApplication(int& argc, char** argv, const std::filesystem::path& app_data_dir);
    ~HostApplication() override;

    const App& app() const { return *m_app; }
    void set_hooks(HostHooks hooks) { m_hooks = std::move(hooks); }

    // Creates the first window, runs the set-up hook, then the event loop. Returns the exit status
    // (101 when the window or the set-up fails). Thread: main.
    int run(const WindowDescription& first_window);
    // Closes every window and the web profile (local storage is flushed). Thread: main, after run.
    void teardown();

    void emit_all(const std::string& event, const std::string& payload_json) override;
    void emit_to(const std::string& label, const std::string& event, const std::string& payload_json) override;
    void run_on_main(std::function<void()> task) override;
    bool on_main_thread() const override;
    Result<void> create_window(const WindowDescription& description) override;
    bool window_exists(const std::string& label) const override;
    Result<void> show_window(const std::string& label) override;
    Result<void> hide_window(const std::string& label) override;
    Result<void> close_window(const std::string& label) override;
    Result<void> focus_window(const std::string& label) override;
    Result<void> move_window(const std::string& label, double x, double y) override;
    Result<void> resize_window(const std::string& label, double width, double height) override;
    Result<void> set_window_geometry(const std::string& label, double x, double y, double width,
                                     double height) override;
    Result<void> set_always_on_top(const std::string& label, bool on) override;
    Result<void> set_skip_taskbar(const std::string& label, bool skip) override;
    Result<void> set_decorations(const std::string& label, bool decorations) override;
    Result<void> set_ignore_cursor_events(const std::string& label, bool ignore) override;
    Result<WindowGeometry> window_geometry(const std::string& label) const override;
    std::vector<MonitorInfo> monitors() const override;
    Result<void> allow_asset_folder(const std::string& path) override;
    Result<void> create_tray(const std::string& id, const std::string& tooltip,
                             const std::vector<TrayMenuEntry>& entries) override;
    Result<void> set_tray_item_label(const std::string& id, const std::string& label) override;
    void request_exit(int status) override;

private:
    Result<WebWindow*> find(const std::string& label) const;
    void on_frame(WebWindow& window, std::string frame);
    void deliver(const std::string& label, const std::string& frame);
    void answer(const std::string& label, std::uint64_t id, const bridge::Answer& answer);

    std::unique_ptr<QApplication> m_qt;
    std::unique_ptr<QObject> m_context; // lives on the main thread; receives queued tasks
    std::thread::id m_main_thread;
    std::filesystem::path m_app_data_dir;
    AssetScope m_scope;
    QWebEngineProfile* m_profile = nullptr;
    AppSchemeHandler* m_scheme = nullptr;
    QString m_bridge_script;
    std::map<std::string, QPointer<WebWindow>> m_windows;
    std::unique_ptr<TrayIcon> m_tray;
    HostHooks m_hooks;
    std::optional<App> m_app;
    std::atomic<bool> m_closed{false};
};

} // namespace moxtail::host
