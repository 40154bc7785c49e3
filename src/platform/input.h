#pragma once

#include "core/result.h"

#include <chrono>
#include <memory>
#include <string>

namespace moxtail::platform {

// The global state of the watched keys and buttons at one instant, wherever the pointer is and whichever
// window has the focus. Either Control key counts as Control, either Alt key as Alt; AltGr is not Alt.
struct InputState {
    bool control = false;
    bool alt = false;
    bool left = false;
    bool right = false;
};

// Reads InputState on a private display connection, one request per poll. Where the display reports state
// changes (X11 with XKB), a waiting thread wakes when a key or button changes, so it need not poll while
// nothing is held. One thread at a time.
class InputPoller {
public:
    // Thread: any. display names an X display; empty means $DISPLAY.
    // Fails with "cannot open X display <name>".
    static Result<std::unique_ptr<InputPoller>> open(const std::string& display = {});
    ~InputPoller();
    InputPoller(const InputPoller&) = delete;
    InputPoller& operator=(const InputPoller&) = delete;

    // Follows keyboard mapping changes made since the last poll.
    // Fails with "cannot read the keyboard and mouse state: the X connection is broken".
    Result<InputState> poll();

    // True when wait_for_change ends on its own once a key or button changes.
    bool wakes_on_change() const;
    // Returns when a key or button changed since the last poll, when timeout has passed, or when wake_fd (a
    // file descriptor, or -1) becomes readable, whichever comes first. At once when changes are pending.
    void wait_for_change(std::chrono::milliseconds timeout, int wake_fd);

private:
    struct Impl;
    explicit InputPoller(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace moxtail::platform
