#pragma once

#include "core/result.h"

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

// Reads InputState on a private display connection, one request per poll. One thread at a time.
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

private:
    struct Impl;
    explicit InputPoller(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace moxtail::platform
