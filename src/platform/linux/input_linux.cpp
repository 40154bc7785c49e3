/*
 * Implements InputPoller over XCB. Each poll asks for the pointer's modifier and button mask on
 * the root window and decodes Control, Alt and buttons 1 and 3 from it. The modifier bits that
 * mean Alt are worked out from the modifier and keyboard mappings at open, and again whenever a
 * mapping notice arrives. When the server has XKB, state and mapping notices are selected, so
 * wait_for_change can sleep on the connection's socket and the stop descriptor until the keyboard
 * changes. drain_events runs before each query and each wait, so queued notices update the Alt
 * mask and cut the wait short.
 */
#include "platform/input.h"
#include "platform/linux/xcb_connection.h"

// Workaround: xcb/xkb.h names struct fields "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <poll.h>

namespace moxtail::platform {

using namespace linux_x11;

namespace {

constexpr xcb_keysym_t keysym_alt_l = 0xffe9;
constexpr xcb_keysym_t keysym_alt_r = 0xffea;
constexpr xcb_keysym_t keysym_iso_level3_shift = 0xfe03;
// The search covers modifier indexes 3 through 7, Mod1 to Mod5.
constexpr std::uint16_t first_free_modifier = 3; // after Shift, Lock and Control

// The modifier bits that an Alt key sets, from the modifier and keyboard mappings. A key that also carries
// ISO_Level3_Shift is AltGr, not Alt. Mod1 when the mappings cannot be read.
std::uint16_t alt_modifier_mask(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto modifiers_cookie = xcb_get_modifier_mapping(c);
    auto keyboard_cookie = xcb_get_keyboard_mapping(
        c, setup->min_keycode, static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1));
    // Both requests are sent before either reply is awaited, so this costs one round trip.
    Reply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifiers_cookie, nullptr));
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(c, keyboard_cookie, nullptr));
    if (!modifiers || !keyboard)
        return XCB_MOD_MASK_1;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    int keysym_count = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    int per_keycode = keyboard->keysyms_per_keycode;
    std::uint16_t mask = 0;
    for (std::uint16_t modifier = first_free_modifier; modifier < 8; ++modifier) {
        for (int slot = 0; slot < modifiers->keycodes_per_modifier; ++slot) {
            // The modifier map holds keycodes_per_modifier slots for each modifier, and a zero
            // keycode marks an empty slot.
            xcb_keycode_t keycode = keycodes[modifier * modifiers->keycodes_per_modifier + slot];
            // Example: keycode 64 with min 8 and 2 keysyms per keycode starts at index 112; the
            // check below skips codes outside the keyboard reply.
            int first = (keycode - setup->min_keycode) * per_keycode;
            if (keycode == 0 || first < 0 || first + per_keycode > keysym_count)
                continue;
            bool alt = false;
            bool level3 = false;
            for (int i = 0; i < per_keycode; ++i) {
                alt = alt || keysyms[first + i] == keysym_alt_l || keysyms[first + i] == keysym_alt_r;
                level3 = level3 || keysyms[first + i] == keysym_iso_level3_shift;
            }
            // Several modifiers can qualify and their bits are ORed; a mask of 0 means Alt never
            // reads as held.
            if (alt && !level3)
                mask = static_cast<std::uint16_t>(mask | (1u << modifier));
        }
    }
    return mask;
}

// Asks for XKB's state and mapping notices of the core keyboard; false when the server has no XKB.
bool select_xkb_notices(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return false;
    // The server answers unsupported when its XKB version cannot serve the one this client was
    // built for.
    auto use = xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION);
    Reply<xcb_xkb_use_extension_reply_t> used(xcb_xkb_use_extension_reply(c, use, nullptr));
    if (!used || !used->supported)
        return false;
    constexpr std::uint16_t notices =
        XCB_XKB_EVENT_TYPE_STATE_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY;
    constexpr std::uint16_t map_parts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    auto selected =
        xcb_xkb_select_events_checked(c, XCB_XKB_ID_USE_CORE_KBD, notices, 0, notices, map_parts, map_parts, nullptr);
    Reply<xcb_generic_error_t> error(xcb_request_check(c, selected));
    return !error;
}

} // namespace

struct InputPoller::Impl {
    Connection connection;
    xcb_window_t root = 0;
    std::uint16_t alt_mask = XCB_MOD_MASK_1;
    std::uint8_t xkb_first_event = 0;
    bool xkb_notices = false;

    // Handles the queued events; true when one of them says that a key or button changed.
    bool drain_events() {
        bool state_changed = false;
        bool mapping_changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            // The top bit marks events sent by another client; masking it sorts them by their real
            // type.
            std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAPPING_NOTIFY) {
                auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
                // Pointer mapping changes do not change which bits mean Alt, so only keyboard and
                // modifier mapping notices trigger a recomputation.
                mapping_changed = mapping_changed || mapping->request != XCB_MAPPING_POINTER;
            } else if (xkb_notices && type == xkb_first_event) {
                // Every XKB event shares one event code; its second byte tells which notice it is.
                std::uint8_t notice = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event)->xkbType;
                state_changed = state_changed || notice == XCB_XKB_STATE_NOTIFY;
                // Map and new-keyboard notices both mean the keysyms or the modifier map may now
                // differ.
                mapping_changed = mapping_changed || notice != XCB_XKB_STATE_NOTIFY;
            }
            // Events from xcb_poll_for_event are allocated with malloc and owned by the caller.
            std::free(event);
        }
        // Recomputed once per drain, however many mapping notices arrived.
        if (mapping_changed)
            alt_mask = alt_modifier_mask(connection.get());
        return state_changed || mapping_changed;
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
    impl->xkb_notices = select_xkb_notices(impl->connection.get());
    if (impl->xkb_notices)
        impl->xkb_first_event = xcb_get_extension_data(impl->connection.get(), &xcb_xkb_id)->first_event;
    impl->alt_mask = alt_modifier_mask(impl->connection.get());
    return std::unique_ptr<InputPoller>(new InputPoller(std::move(impl)));
}

Result<InputState> InputPoller::poll() {
    // Draining first applies any pending mapping change, so this reading uses the current Alt
    // mask, and it clears pending notices so the next wait does not return at once.
    m_impl->drain_events();
    auto cookie = xcb_query_pointer(m_impl->connection.get(), m_impl->root);
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(m_impl->connection.get(), cookie, nullptr));
    if (!reply)
        return fail("cannot read the keyboard and mouse state: the X connection is broken");
    std::uint16_t mask = reply->mask;
    // Any bit in alt_mask counts, so a key on any qualifying modifier reads as Alt.
    return InputState{(mask & XCB_MOD_MASK_CONTROL) != 0, (mask & m_impl->alt_mask) != 0,
                      (mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0, (mask & XCB_KEY_BUT_MASK_BUTTON_3) != 0};
}

bool InputPoller::wakes_on_change() const {
    return m_impl->xkb_notices;
}

void InputPoller::wait_for_change(std::chrono::milliseconds timeout, int wake_fd) {
    // Events already read from the socket would not wake poll().
    if (m_impl->drain_events() || xcb_connection_has_error(m_impl->connection.get()))
        return;
    // The X socket is always watched and the stop descriptor only when given; the outcome is
    // ignored because the next poll reads the state anyway.
    pollfd waits[2] = {{xcb_get_file_descriptor(m_impl->connection.get()), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    ::poll(waits, wake_fd >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
}

} // namespace moxtail::platform
