/*
 * Backs the copyable App handle with one reference-counted Shared block that holds the host, the
 * clock, the managed-state map, the shutdown hooks and a thread pool. Emits, main-thread posts and
 * task spawns all check the stopping flag first, so they do nothing once shutdown has set it. Each
 * spawned task raises active under task_mutex and lowers it after running, which lets shutdown
 * wait on task_done until the count reaches zero. When shutdown joins the pool it sets joined, so
 * the destructor only frees the pool; otherwise the destructor stops and joins it.
 */
#include "core/app.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <vector>

namespace moxtail {

struct App::Shared {
    Shared(HostPort& host_port, std::filesystem::path dir, unsigned threads)
        : host(host_port), app_data_dir(std::move(dir)), pool(new boost::asio::thread_pool(threads)) {}
    // Runs when the last handle is released, including the copies that queued tasks capture.
    ~Shared() {
        if (joined) {
            delete pool;
            return;
        }
        // stop abandons queued handlers that have not started, so the join below waits only for
        // those already running.
        pool->stop();
        // The last handle may go away on a pool thread, which cannot join its own pool: there the pool's small
        // object is left to the process exit.
        if (pool->get_executor().running_in_this_thread())
            return;
        pool->join();
        delete pool;
    }

    HostPort& host;
    std::filesystem::path app_data_dir;
    Clock clock;
    boost::asio::thread_pool* pool;
    std::atomic<bool> stopping{false};
    std::mutex task_mutex;
    std::condition_variable task_done;
    // Posted tasks not yet finished; guarded by task_mutex and waited on through task_done.
    unsigned active = 0;
    bool joined = false;
    std::mutex mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> state;
    std::vector<std::function<void()>> shutdown_hooks;
};

App::App(HostPort& host, std::filesystem::path app_data_dir, unsigned task_threads)
    : m_shared(std::make_shared<Shared>(host, std::move(app_data_dir), task_threads == 0 ? 1 : task_threads)) {}

HostPort& App::host() const {
    return m_shared->host;
}
const std::filesystem::path& App::app_data_dir() const {
    return m_shared->app_data_dir;
}
const Clock& App::clock() const {
    return m_shared->clock;
}
void App::set_clock(Clock clock) {
    m_shared->clock = std::move(clock);
}

void App::emit(const std::string& event, const OrderedJson& payload) const {
    if (m_shared->stopping.load())
        return;
    m_shared->host.emit_all(event, dump_compact(payload));
}

void App::emit_to(const std::string& label, const std::string& event, const OrderedJson& payload) const {
    if (m_shared->stopping.load())
        return;
    m_shared->host.emit_to(label, event, dump_compact(payload));
}

void App::run_on_main(std::function<void()> task) const {
    if (m_shared->stopping.load())
        return;
    m_shared->host.run_on_main(std::move(task));
}

void App::spawn_task(std::function<void()> task) const {
    if (m_shared->stopping.load())
        return;
    {
        std::lock_guard lock(m_shared->task_mutex);
        ++m_shared->active;
    }
    // The lambda keeps its own copy of m_shared, so the Shared block and the pool stay alive until
    // the task ends.
    boost::asio::post(*m_shared->pool, [shared = m_shared, task = std::move(task)]() mutable {
        // Exceptions from the task are swallowed, so the count below is still lowered and shutdown
        // does not wait on a task that threw.
        try {
            task();
        } catch (...) {
        }
        std::lock_guard lock(shared->task_mutex);
        --shared->active;
        shared->task_done.notify_all();
    });
}

void App::on_shutdown(std::function<void()> hook) const {
    std::lock_guard lock(m_shared->mutex);
    m_shared->shutdown_hooks.push_back(std::move(hook));
}

bool App::shutdown(std::chrono::milliseconds grace) const {
    // exchange lets only the first call do the work; later calls return true at once.
    if (m_shared->stopping.exchange(true))
        return true;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(m_shared->mutex);
        hooks.swap(m_shared->shutdown_hooks);
    }
    // Hooks run in reverse order and outside the mutex. A hook that calls on_shutdown adds to the
    // emptied vector, and that hook is not run here.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
    std::unique_lock lock(m_shared->task_mutex);
    // If a task is still running when grace runs out (1500 ms by default), wait_for returns false
    // and the pool is left unjoined.
    if (!m_shared->task_done.wait_for(lock, grace, [this] { return m_shared->active == 0; }))
        return false;
    lock.unlock();
    m_shared->pool->join();
    m_shared->joined = true;
    return true;
}

bool App::shutting_down() const {
    return m_shared->stopping.load();
}

std::mutex& App::state_mutex() const {
    return m_shared->mutex;
}
std::unordered_map<std::type_index, std::shared_ptr<void>>& App::state_map() const {
    return m_shared->state;
}

} // namespace moxtail
