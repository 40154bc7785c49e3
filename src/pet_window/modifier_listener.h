#pragma once

#include "core/app.h"
#include "core/result.h"
#include "platform/input.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace moxtail::pet_window {

inline constexpr std::chrono::milliseconds poll_period{12};
// The longest wait between passes while nothing needs timing and the source wakes the loop on changes: a
// re-read in case a change notice was lost.
inline constexpr std::chrono::milliseconds idle_period{10000};

class StopSignal;

// Where the polling loop reads the keys and buttons, once per pass.
class KeySource {
public:
    virtual ~KeySource() = default;
    // Thread: the polling thread. Cannot fail: what cannot be read counts as up.
    virtual platform::InputState read() = 0;
    // True when wait ends early once a key or button changes.
    virtual bool wakes_on_change() const { return false; }
    // Waits up to period, less when a change or the stop comes; true when the stop was asked.
    virtual bool wait(std::chrono::milliseconds period, StopSignal& stop);
};

// The platform's input poller. A broken display connection reads as nothing held and is opened again at most
// once a second; the first failure is written as one warning.
class PlatformKeySource : public KeySource {
public:
    explicit PlatformKeySource(std::string display = {});
    platform::InputState read() override;
    bool wakes_on_change() const override;
    bool wait(std::chrono::milliseconds period, StopSignal& stop) override;

private:
    platform::InputState unavailable(const Error& error);

    std::string m_display;
    std::unique_ptr<platform::InputPoller> m_poller;
    std::chrono::steady_clock::time_point m_next_attempt{};
    bool m_warned = false;
};

// Asks a polling loop to end; the loop's waits end early once asked.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Thread: any.
    void request();
    bool requested() const;
    // Waits up to period; true when the stop was asked. Thread: any.
    bool wait(std::chrono::milliseconds period);
    // Readable once the stop was asked (-1 where there is none), for waits on other descriptors too.
    int wake_fd() const { return m_fd; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_fd = -1;
};

// The body of the polling thread: a pass (watch_pass), then a wait of poll_period plus the pass's own time,
// until stop. While nothing is held that needs timing (the left button's drag reports, Alt's hold) and the
// source wakes the loop on changes, the wait lasts up to idle_period instead, so an idle desktop costs
// almost no wake-ups. Thread: the polling thread.
void modifier_key_watch_loop(const App& app, KeySource& keys, StopSignal& stop);

// Emits quib-control-listener-status "ready", then starts the polling thread, which app.shutdown stops and
// joins. Does nothing once shutdown began. Thread: event loop. Fails with "failed to spawn thread".
Result<void> start_modifier_key_listener(const App& app);
Result<void> start_modifier_key_listener(const App& app, std::shared_ptr<KeySource> keys);

} // namespace moxtail::pet_window
