/*
 * Sets and clears _NET_WM_STATE entries on a Qt window over Qt's own XCB connection, and checks
 * whether a compositing manager is running. change_state looks up the atoms and asks whether the
 * window is mapped. For an unmapped window it also rewrites the property directly. In every case
 * it then sends the root-window client message and flushes. When there is no X11 native interface,
 * connection() yields null, so the state setters do nothing and compositor_running answers false.
 */
#include "host/x11_window_state.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace moxtail::host::x11 {

namespace {

// Null when there is no application object or the platform is not X11, since the native-interface
// lookup then yields null.
xcb_connection_t* connection() {
    auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// only_if_exists is 0, so the server creates the atom when it is missing. A failed reply gives
// XCB_ATOM_NONE, and freeing a null reply is harmless.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::char_traits<char>::length(name)), name);
    auto* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t root_of(xcb_connection_t* c) {
    // Takes the root of the first screen in the setup, where the window manager listens for state
    // requests.
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

void write_state_property(xcb_connection_t* c, xcb_window_t id, xcb_atom_t net_wm_state,
                          const std::vector<xcb_atom_t>& atoms, bool on) {
    // long_length counts 4-byte units, so at most 1024 atoms are read.
    auto cookie = xcb_get_property(c, 0, id, net_wm_state, XCB_ATOM_ATOM, 0, 1024);
    auto* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::vector<xcb_atom_t> current;
    // A missing property, or one that is not an ATOM list in 32-bit format, is treated as empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        auto* data = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the atom count; for example, 8
        // bytes gives 2 atoms.
        current.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    // Adding an atom that is already present and removing one that is absent both do nothing, so
    // repeated calls leave the same list.
    for (xcb_atom_t a : atoms) {
        auto it = std::find(current.begin(), current.end(), a);
        if (on && it == current.end())
            current.push_back(a);
        if (!on && it != current.end())
            current.erase(it);
    }
    // REPLACE writes back the whole merged list, so entries that others set before the read
    // survive.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, net_wm_state, XCB_ATOM_ATOM, 32, uint32_t(current.size()),
                        current.data());
}

// _NET_WM_STATE client message: action 1 = add, 0 = remove; up to two properties per message.
void send_state_message(xcb_connection_t* c, xcb_window_t id, xcb_atom_t net_wm_state,
                        const std::vector<xcb_atom_t>& atoms, bool on) {
    // Steps two atoms at a time. With three atoms, the messages carry (a0, a1) and then (a2, 0),
    // where the 0 means no second property.
    for (std::size_t i = 0; i < atoms.size(); i += 2) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = net_wm_state;
        event.data.data32[0] = on ? 1 : 0;
        event.data.data32[1] = atoms[i];
        event.data.data32[2] = i + 1 < atoms.size() ? atoms[i + 1] : 0;
        // Source indication 1 marks the request as coming from a normal application.
        event.data.data32[3] = 1;
        // Propagate is 0, and the substructure masks reach the window manager that selected them
        // on the root.
        xcb_send_event(c, 0, root_of(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
}

void change_state(QWindow* window, const std::vector<const char*>& names, bool on) {
    xcb_connection_t* c = connection();
    if (!c || !window)
        return;
    // winId() gives the native window id and may create the native window first.
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t net_wm_state = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    for (const char* name : names)
        atoms.push_back(atom(c, name));
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    // A failed attributes query counts as unmapped, so the property gets written.
    const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(attributes);
    // An unmapped window may already be on its way to the window manager, which may have read the property before
    // this change: the message covers that case too (a manager ignores it for a window it does not manage yet).
    if (!mapped)
        write_state_property(c, id, net_wm_state, atoms, on);
    send_state_message(c, id, net_wm_state, atoms, on);
    // Pushes the queued property change and messages to the server now.
    xcb_flush(c);
}

} // namespace

void set_skip_taskbar(QWindow* window, bool skip) {
    // Taskbar and pager change together, and both atoms fit in a single message.
    change_state(window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip);
}

void set_above(QWindow* window, bool above) {
    change_state(window, {"_NET_WM_STATE_ABOVE"}, above);
}

bool compositor_running() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // The _NET_WM_CM_S0 selection has an owner only while a compositing manager runs on screen 0.
    // A failed reply counts as no owner.
    auto cookie = xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0"));
    auto* reply = xcb_get_selection_owner_reply(c, cookie, nullptr);
    bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace moxtail::host::x11
