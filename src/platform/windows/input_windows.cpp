#include "platform/input.h"

#include <windows.h>

namespace moxtail::platform {

struct InputPoller::Impl {};

InputPoller::InputPoller(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
InputPoller::~InputPoller() = default;

Result<std::unique_ptr<InputPoller>> InputPoller::open(const std::string&) {
    return std::unique_ptr<InputPoller>(new InputPoller(std::make_unique<Impl>()));
}

namespace {

// Down when the most significant bit is set; the "pressed since the last call" bit is not used.
bool key_down(int virtual_key) {
    return (GetAsyncKeyState(virtual_key) & 0x8000) != 0;
}

} // namespace

Result<InputState> InputPoller::poll() {
    return InputState{key_down(VK_CONTROL), key_down(VK_MENU), key_down(VK_LBUTTON), key_down(VK_RBUTTON)};
}

// GetAsyncKeyState has no change notice: the caller polls.
bool InputPoller::wakes_on_change() const {
    return false;
}
void InputPoller::wait_for_change(std::chrono::milliseconds, int) {}

} // namespace moxtail::platform
