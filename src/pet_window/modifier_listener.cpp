#include "pet_window/modifier_listener.h"

#include "core/events.h"
#include "core/warning.h"
#include "pet_window/input_tracking.h"

#include <system_error>
#include <thread>

namespace moxtail::pet_window {

namespace {

constexpr std::chrono::seconds reconnect_period{1};

} // namespace

PlatformKeySource::PlatformKeySource(std::string display) : m_display(std::move(display)) {}

platform::InputState PlatformKeySource::read() {
    if (!m_poller) {
        auto now = std::chrono::steady_clock::now();
        if (now < m_next_attempt)
            return {};
        m_next_attempt = now + reconnect_period;
        auto opened = platform::InputPoller::open(m_display);
        if (!opened) {
            if (!m_warned)
                warn("global key and button watching is unavailable: " + opened.error_text());
            m_warned = true;
            return {};
        }
        m_poller = std::move(*opened);
    }
    auto state = m_poller->poll();
    if (!state) {
        if (!m_warned)
            warn("global key and button watching is unavailable: " + state.error_text());
        m_warned = true;
        m_poller.reset();
        return {};
    }
    return *state;
}

void StopSignal::request() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
}

bool StopSignal::wait(std::chrono::milliseconds period) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, period, [this] { return m_stop; });
}

void modifier_key_watch_loop(const App& app, KeySource& keys, StopSignal& stop) {
    WatchState state;
    do {
        watch_pass(app, state, keys.read());
    } while (!stop.wait(poll_period));
}

Result<void> start_modifier_key_listener(const App& app) {
    return start_modifier_key_listener(app, std::make_shared<PlatformKeySource>());
}

Result<void> start_modifier_key_listener(const App& app, std::shared_ptr<KeySource> keys) {
    if (app.shutting_down())
        return success();
    app.emit(events::quib_control_listener_status, "ready");
    auto stop = std::make_shared<StopSignal>();
    auto thread = std::make_shared<std::thread>();
    try {
        *thread = std::thread([app, keys = std::move(keys), stop] { modifier_key_watch_loop(app, *keys, *stop); });
    } catch (const std::system_error&) {
        return fail("failed to spawn thread");
    }
    // The thread posts into the host, so it must end before the host is torn down.
    app.on_shutdown([stop, thread] {
        stop->request();
        thread->join();
    });
    return success();
}

} // namespace moxtail::pet_window
