/*
 * Implements the in-memory HostPort. Emits are recorded as parsed events, window calls edit
 * FakeWindow records in the public windows map, and tray and exit calls store their arguments in
 * public fields. A run_on_main call on the constructing thread runs its task at once. From other
 * threads it queues the task, which run_pending or wait_for_events later run on the constructing
 * thread. One mutex and one condition variable cover both the event list and the task queue, so
 * either an emit or a newly queued task wakes a waiting test. Window, tray and monitor state is
 * read and written without that mutex.
 */
#include "support/fake_host.h"

namespace moxtail::test {

// Records the constructing thread, which on_main_thread compares against, so construct the host on
// the thread that will call run_pending or wait_for_events.
FakeHost::FakeHost() : m_main(std::this_thread::get_id()) {}

void FakeHost::emit_all(const std::string& event, const std::string& payload_json) {
    // Every-window emits land in the same list as emit_to, with the target "*".
    emit_to("*", event, payload_json);
}

void FakeHost::emit_to(const std::string& label, const std::string& event, const std::string& payload_json) {
    std::lock_guard lock(m_mutex);
    // The payload is kept parsed, so events() returns JSON values that can be compared field by
    // field whatever the spacing of the text.
    m_events.push_back({label, event, Json::parse(payload_json)});
    // Wakes wait_for_events so it can recheck the count.
    m_changed.notify_all();
}

void FakeHost::run_on_main(std::function<void()> task) {
    // On the constructing thread the task runs synchronously before run_on_main returns, and
    // nothing is queued.
    if (on_main_thread()) {
        task();
        return;
    }
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(task));
    // Wakes a wait_for_events caller so it runs the new task without waiting for its deadline.
    m_changed.notify_all();
}

bool FakeHost::on_main_thread() const {
    return std::this_thread::get_id() == m_main;
}

// Each task runs only after the lock is released, because a task may emit and emit_to takes the
// same non-recursive mutex. The loop takes one task at a time until the queue is empty, so tasks
// queued by a running task also run in this call.
void FakeHost::run_pending() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return;
            task = std::move(m_pending.front());
            m_pending.pop_front();
        }
        task();
    }
}

bool FakeHost::wait_for_events(std::size_t count, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Queued tasks run before the count is checked, since they may be what emits the awaited
        // events.
        run_pending();
        std::unique_lock lock(m_mutex);
        if (m_events.size() >= count)
            return true;
        // A wake from an emit or a new task restarts the loop, which runs tasks and checks again.
        // At the deadline the count is checked one last time and its outcome is returned.
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return m_events.size() >= count;
    }
}

std::vector<EmittedEvent> FakeHost::events() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can read it while other threads keep emitting.
    return m_events;
}

std::vector<EmittedEvent> FakeHost::events_named(const std::string& event) const {
    std::lock_guard lock(m_mutex);
    std::vector<EmittedEvent> found;
    // Matches on the event name only, whatever the target, and keeps emission order.
    for (const auto& emitted : m_events)
        if (emitted.event == event)
            found.push_back(emitted);
    return found;
}

void FakeHost::clear_events() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

Result<FakeWindow*> FakeHost::find(const std::string& label) {
    // With fail_window_ops set, every call that goes through find fails before the label is looked
    // up.
    if (fail_window_ops)
        return fail("window operation failed");
    auto it = windows.find(label);
    if (it == windows.end())
        return fail("window not found: " + label);
    // The pointer points into the windows map and stays valid until that entry is erased.
    return &it->second;
}

Result<void> FakeHost::create_window(const WindowDescription& description) {
    if (fail_window_ops)
        return fail("cannot create window " + description.label);
    // A label already in use fails and leaves the existing window unchanged.
    if (windows.count(description.label))
        return fail("a window labelled " + description.label + " already exists");
    FakeWindow window;
    window.description = description;
    // Position defaults to 0 when the description leaves x or y unset, and visibility follows
    // description.visible.
    window.geometry = {description.x.value_or(0), description.y.value_or(0), description.width, description.height, 1,
                       description.visible};
    window.always_on_top = description.always_on_top;
    window.skip_taskbar = description.skip_taskbar;
    window.decorations = description.decorations;
    windows[description.label] = window;
    return success();
}

bool FakeHost::window_exists(const std::string& label) const {
    return windows.count(label) > 0;
}

// Expands to a whole function body: look up the label and return the lookup's error on failure,
// otherwise bind w, run body and return success. A call on an unknown label fails with "window not
// found: <label>".
#define MOXTAIL_FAKE_WINDOW_OP(body)                                                                                   \
    auto window = find(label);                                                                                         \
    if (!window)                                                                                                       \
        return window.error();                                                                                         \
    FakeWindow& w = **window;                                                                                          \
    body;                                                                                                              \
    return success();

Result<void> FakeHost::show_window(const std::string& label){
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.visible = true)} Result<void> FakeHost::hide_window(const std::string& label){
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.visible = false)} Result<void> FakeHost::close_window(const std::string& label) {
    // Closing removes the entry, so window_exists turns false and later calls on that label fail.
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.visible = false; windows.erase(label))
}
Result<void> FakeHost::focus_window(const std::string& label){
    MOXTAIL_FAKE_WINDOW_OP(w.focused = true)} Result<void> FakeHost::move_window(const std::string& label, double x,
                                                                                 double y) {
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.x = x; w.geometry.y = y)
}
Result<void> FakeHost::resize_window(const std::string& label, double width, double height) {
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.width = width; w.geometry.height = height)
}
Result<void> FakeHost::set_window_geometry(const std::string& label, double x, double y, double width, double height) {
    MOXTAIL_FAKE_WINDOW_OP(w.geometry.x = x; w.geometry.y = y; w.geometry.width = width; w.geometry.height = height)
}
Result<void> FakeHost::set_always_on_top(const std::string& label, bool on){
    MOXTAIL_FAKE_WINDOW_OP(w.always_on_top = on)} Result<void> FakeHost::set_skip_taskbar(const std::string& label,
                                                                                          bool skip){
    MOXTAIL_FAKE_WINDOW_OP(w.skip_taskbar = skip)} Result<void> FakeHost::set_decorations(const std::string& label,
                                                                                          bool decorations){
    MOXTAIL_FAKE_WINDOW_OP(
        w.decorations = decorations)} Result<void> FakeHost::set_ignore_cursor_events(const std::string& label,
                                                                                      bool ignore){
    MOXTAIL_FAKE_WINDOW_OP(w.ignore_cursor = ignore)}

#undef MOXTAIL_FAKE_WINDOW_OP

// Reads the map directly instead of through find, so fail_window_ops does not affect it.
Result<WindowGeometry> FakeHost::window_geometry(const std::string& label) const {
    auto it = windows.find(label);
    if (it == windows.end())
        return fail("window not found: " + label);
    return it->second.geometry;
}

std::vector<MonitorInfo> FakeHost::monitors() const {
    return monitor_list;
}

Result<void> FakeHost::allow_asset_folder(const std::string& path) {
    std::lock_guard lock(m_mutex);
    allowed_folders.push_back(path);
    return success();
}

Result<void> FakeHost::create_tray(const std::string& id, const std::string& tooltip,
                                   const std::vector<TrayMenuEntry>& entries) {
    // With fail_tray set, the call returns tray_error and leaves the tray fields unchanged.
    if (fail_tray)
        return fail(tray_error);
    tray_id = id;
    tray_tooltip = tooltip;
    tray_entries = entries;
    return success();
}

Result<void> FakeHost::set_tray_item_label(const std::string& id, const std::string& label) {
    // Only the first entry with a matching id is relabelled, and an unknown id fails.
    for (auto& entry : tray_entries)
        if (entry.id == id) {
            entry.label = label;
            return success();
        }
    return fail("no tray item " + id);
}

void FakeHost::request_exit(int status) {
    // Only records the status; nothing stops running.
    exit_status = status;
}

} // namespace moxtail::test
