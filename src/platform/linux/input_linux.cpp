#include "platform/input.h"
#include "platform/linux/xcb_connection.h"

#include <vector>

namespace moxtail::platform {

using namespace linux_x11;

namespace {

constexpr xcb_keysym_t keysym_alt_l = 0xffe9;
constexpr xcb_keysym_t keysym_alt_r = 0xffea;
constexpr xcb_keysym_t keysym_iso_level3_shift = 0xfe03;
constexpr std::uint16_t first_free_modifier = 3; // after Shift, Lock and Control

} // namespace

struct InputPoller::Impl {
    Connection connection;
    xcb_window_t root = 0;
    std::uint16_t alt_mask = XCB_MOD_MASK_1;

    // The modifier bits that an Alt key sets. A key that also carries ISO_Level3_Shift is AltGr, not Alt.
    void resolve_alt_mask() {
        xcb_connection_t* c = connection.get();
        const xcb_setup_t* setup = xcb_get_setup(c);
        auto modifiers_cookie = xcb_get_modifier_mapping(c);
        auto keyboard_cookie = xcb_get_keyboard_mapping(
            c, setup->min_keycode, static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
        Reply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifiers_cookie, nullptr));
        Reply<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(c, keyboard_cookie, nullptr));
        if (!modifiers || !keyboard)
            return;
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
        int keysym_count = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
        int per_keycode = keyboard->keysyms_per_keycode;
        std::uint16_t mask = 0;
        for (std::uint16_t modifier = first_free_modifier; modifier < 8; ++modifier) {
            for (int slot = 0; slot < modifiers->keycodes_per_modifier; ++slot) {
                xcb_keycode_t keycode = keycodes[modifier * modifiers->keycodes_per_modifier + slot];
                int first = (keycode - setup->min_keycode) * per_keycode;
                if (keycode == 0 || first < 0 || first + per_keycode > keysym_count)
                    continue;
                bool alt = false;
                bool level3 = false;
                for (int i = 0; i < per_keycode; ++i) {
                    alt = alt || keysyms[first + i] == keysym_alt_l || keysyms[first + i] == keysym_alt_r;
                    level3 = level3 || keysyms[first + i] == keysym_iso_level3_shift;
                }
                if (alt && !level3)
                    mask = static_cast<std::uint16_t>(mask | (1u << modifier));
            }
        }
        alt_mask = mask;
    }

    void follow_mapping_changes() {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
                auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
                changed = changed || mapping->request != XCB_MAPPING_POINTER;
            }
            std::free(event);
        }
        if (changed)
            resolve_alt_mask();
    }
};

InputPoller::InputPoller(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
InputPoller::~InputPoller() = default;

Result<std::unique_ptr<InputPoller>> InputPoller::open(const std::string& display) {
    auto opened = open_connection(display);
    if (!opened)
        return opened.error();
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(opened->connection);
    impl->root = opened->root;
    impl->resolve_alt_mask();
    return std::unique_ptr<InputPoller>(new InputPoller(std::move(impl)));
}

Result<InputState> InputPoller::poll() {
    m_impl->follow_mapping_changes();
    auto cookie = xcb_query_pointer(m_impl->connection.get(), m_impl->root);
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(m_impl->connection.get(), cookie, nullptr));
    if (!reply)
        return fail("cannot read the keyboard and mouse state: the X connection is broken");
    std::uint16_t mask = reply->mask;
    return InputState{(mask & XCB_MOD_MASK_CONTROL) != 0, (mask & m_impl->alt_mask) != 0,
                      (mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0, (mask & XCB_KEY_BUT_MASK_BUTTON_3) != 0};
}

} // namespace moxtail::platform
