#pragma once

#include "core/clock.h"
#include "core/host_port.h"
#include "core/json.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace moxtail {

// The application handle: cheap to copy, shared by every thread. It reaches the host, the managed
// state, the app data folder and the task pool.
class App {
public:
    struct Shared;

    // host must outlive every copy of the handle that still uses it.
    App(HostPort& host, std::filesystem::path app_data_dir, unsigned task_threads = 4);

    HostPort& host() const;
    const std::filesystem::path& app_data_dir() const;
    const Clock& clock() const;
    void set_clock(Clock clock);

    // Thread: any. Fire and forget; a no-op once shutdown began.
    void emit(const std::string& event, const OrderedJson& payload) const;
    void emit_to(const std::string& label, const std::string& event, const OrderedJson& payload) const;
    // Thread: any. Runs at once on the event-loop thread, else queued to it.
    void run_on_main(std::function<void()> task) const;

    // Thread: any. Runs task on the task pool; dropped once shutdown began.
    void spawn_task(std::function<void()> task) const;

    // Managed state, one value per type.
    template <class T> void manage(std::shared_ptr<T> value) const {
        std::lock_guard lock(state_mutex());
        state_map()[std::type_index(typeid(T))] = std::move(value);
    }
    template <class T> std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex());
        auto& map = state_map();
        auto it = map.find(std::type_index(typeid(T)));
        return it == map.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // Thread: any. Registers work that must finish before the host is torn down (stop and join a thread).
    void on_shutdown(std::function<void()> hook) const;
    // Thread: event loop, once. Stops emits and new tasks, runs the hooks (last registered first) and waits up
    // to grace for running tasks. Returns false when some task was still running: the caller must then end
    // the process without running destructors (std::_Exit), since those tasks still hold the handle.
    bool shutdown(std::chrono::milliseconds grace = std::chrono::milliseconds(1500)) const;
    bool shutting_down() const;

private:
    std::mutex& state_mutex() const;
    std::unordered_map<std::type_index, std::shared_ptr<void>>& state_map() const;

    std::shared_ptr<Shared> m_shared;
};

} // namespace moxtail
