/*
 * Runs the background thread that polls global keys and buttons and turns them into events.
 * start_modifier_key_listener spawns a thread running modifier_key_watch_loop over a KeySource and
 * registers a shutdown hook that sets a StopSignal and joins the thread. The loop alternates a
 * watch_pass with a KeySource::wait. PlatformKeySource reads an InputPoller, reopening the display
 * after a failure; when the poller wakes on changes, it waits on the poller's socket and the
 * StopSignal's descriptor together. StopSignal pairs a mutex-guarded flag and condition variable
 * with an eventfd outside Windows, so both kinds of wait end on request.
 */
#include "pet_window/modifier_listener.h"

#include "core/events.h"
#include "core/warning.h"
#include "pet_window/input_tracking.h"

#include <system_error>
#include <thread>

#ifndef _WIN32
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace moxtail::pet_window {

namespace {

constexpr std::chrono::seconds reconnect_period{1};

// Left-dragged goes out at every pass while the left button is held; Alt's hold is timed until reported.
bool needs_timed_pass(const WatchState& state) {
    return state.buttons.left_down || (state.alt.down && !state.alt.hold_reported);
}

} // namespace

bool KeySource::wait(std::chrono::milliseconds period, StopSignal& stop) {
    return stop.wait(period);
}

PlatformKeySource::PlatformKeySource(std::string display) : m_display(std::move(display)) {}

platform::InputState PlatformKeySource::read() {
    if (!m_poller) {
        auto now = std::chrono::steady_clock::now();
        // Between attempts the source reads as nothing held, without trying the display or
        // warning.
        if (now < m_next_attempt)
            return {};
        m_next_attempt = now + reconnect_period;
        auto opened = platform::InputPoller::open(m_display);
        if (!opened)
            return unavailable(opened.error());
        m_poller = std::move(*opened);
    }
    auto state = m_poller->poll();
    if (!state) {
        // Dropping the poller makes the next read reopen the connection, no sooner than a second
        // after the last attempt.
        m_poller.reset();
        return unavailable(state.error());
    }
    return *state;
}

platform::InputState PlatformKeySource::unavailable(const Error& error) {
    if (!m_warned)
        warn("global key and button watching is unavailable: " + error.text);
    m_warned = true;
    return {};
}

bool PlatformKeySource::wakes_on_change() const {
    return m_poller && m_poller->wakes_on_change();
}

bool PlatformKeySource::wait(std::chrono::milliseconds period, StopSignal& stop) {
    if (!wakes_on_change())
        return stop.wait(period);
    // The poller's wait does not say why it ended, so the stop flag is read afterwards; a change
    // or a timeout returns false and the loop runs another pass.
    m_poller->wait_for_change(period, stop.wake_fd());
    return stop.requested();
}

StopSignal::StopSignal() {
#ifndef _WIN32
    // Nonblocking, so the write in request cannot block; if creation fails, m_fd stays -1 and only
    // the condition variable wakes waiters.
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
}

StopSignal::~StopSignal() {
#ifndef _WIN32
    if (m_fd >= 0)
        close(m_fd);
#endif
}

void StopSignal::request() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
#ifndef _WIN32
    if (m_fd >= 0) {
        std::uint64_t one = 1;
        // Nothing in this class reads the counter back, so after a request the descriptor stays
        // readable and each later wait on it returns at once.
        [[maybe_unused]] auto written = write(m_fd, &one, sizeof one);
    }
#endif
}

bool StopSignal::requested() const {
    std::lock_guard lock(m_mutex);
    return m_stop;
}

bool StopSignal::wait(std::chrono::milliseconds period) {
    std::unique_lock lock(m_mutex);
    // The predicate keeps a spurious wakeup waiting for the rest of the period, and returns true
    // at once when the stop came before the call.
    return m_changed.wait_for(lock, period, [this] { return m_stop; });
}

void modifier_key_watch_loop(const App& app, KeySource& keys, StopSignal& stop) {
    WatchState state;
    for (;;) {
        watch_pass(app, state, keys.read());
        // Example: with a waking source and nothing held, the wait lasts up to idle_period;
        // holding the left button drops it to poll_period so left-dragged keeps coming.
        bool idle = keys.wakes_on_change() && !needs_timed_pass(state);
        if (keys.wait(idle ? idle_period : poll_period, stop))
            return;
    }
}

Result<void> start_modifier_key_listener(const App& app) {
    return start_modifier_key_listener(app, std::make_shared<PlatformKeySource>());
}

Result<void> start_modifier_key_listener(const App& app, std::shared_ptr<KeySource> keys) {
    if (app.shutting_down())
        return success();
    app.emit(events::quib_control_listener_status, "ready");
    auto stop = std::make_shared<StopSignal>();
    // The thread object is shared with the shutdown hook that joins it; it starts empty so that
    // the spawn itself can fail inside the try.
    auto thread = std::make_shared<std::thread>();
    try {
        *thread = std::thread([app, keys = std::move(keys), stop] { modifier_key_watch_loop(app, *keys, *stop); });
    } catch (const std::system_error&) {
        return fail("failed to spawn thread");
    }
    // The thread posts into the host, so it must end before the host is torn down.
    app.on_shutdown([stop, thread] {
        // The stop is requested before the join, so the loop's wait ends early and the join does
        // not sit out an idle period.
        stop->request();
        thread->join();
    });
    return success();
}

} // namespace moxtail::pet_window
