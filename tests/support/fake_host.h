/*
 * Declares the test host. EmittedEvent is what each emit becomes, FakeWindow is the state that
 * window calls edit, and FakeHost implements each HostPort call in memory. Tests set the public
 * knobs (monitor_list, fail_tray, tray_error, fail_window_ops) before acting and read the public
 * records afterwards (windows, tray fields, allowed_folders, exit_status). Work from other threads
 * reaches the test through the private task queue and event list, both guarded by m_mutex and
 * signalled through m_changed.
 */
#pragma once

#include "core/host_port.h"
#include "core/json.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace moxtail::test {

// One recorded emit; the list keeps them in the order they happened.
struct EmittedEvent {
    std::string target; // "*" for every window, else the label
    std::string event;
    // The payload_json text after parsing.
    Json payload;
};

// Starts with decorations on and the other flags off; create_window then copies always_on_top,
// skip_taskbar and decorations from the description.
struct FakeWindow {
    WindowDescription description;
    WindowGeometry geometry;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool decorations = true;
    bool ignore_cursor = false;
    bool focused = false;
};

// An in-memory host. The thread that constructs it is the "event-loop thread"; tasks queued from other
// threads wait until run_pending() runs them there.
class FakeHost : public HostPort {
public:
    FakeHost();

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

    // Runs the tasks queued from other threads. Thread: the constructing thread.
    void run_pending();
    // Waits until at least count events were emitted, running queued tasks meanwhile.
    bool wait_for_events(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    std::vector<EmittedEvent> events() const;
    std::vector<EmittedEvent> events_named(const std::string& event) const;
    void clear_events();

    // Test knobs.
    std::vector<MonitorInfo> monitor_list;
    std::vector<std::string> allowed_folders;
    bool fail_tray = false;
    std::string tray_error = "no tray host";
    // When true, create_window and every call going through find fail without touching windows.
    bool fail_window_ops = false;
    // Keyed by label, so each label appears at most once.
    std::map<std::string, FakeWindow> windows;
    std::vector<TrayMenuEntry> tray_entries;
    std::string tray_id;
    std::string tray_tooltip;
    // Stays -1 until request_exit is called.
    int exit_status = -1;

private:
    Result<FakeWindow*> find(const std::string& label);

    // The only thread on which run_on_main runs tasks at once.
    std::thread::id m_main;
    // Mutable so that the const readers events and events_named can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Tasks from other threads, run first-in first-out by run_pending.
    std::deque<std::function<void()>> m_pending;
    std::vector<EmittedEvent> m_events;
};

} // namespace moxtail::test
