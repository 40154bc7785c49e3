/*
 * Implements Desktop over XCB. It opens a connection to the root window of the chosen screen, then
 * lists monitors through RandR 1.5 when the server has it, or the whole root window otherwise, and
 * reads the pointer in root coordinates. open_connection is shared with the input poller. Every
 * monitor gets the same scale factor, taken from the Xft.dpi value of the root's RESOURCE_MANAGER
 * property. Each request is sent and its reply awaited within one call; a missing reply reads as
 * empty or 1, and only a broken connection becomes an error.
 */
#include "platform/desktop.h"
#include "platform/linux/xcb_connection.h"

#include <xcb/randr.h>

#include <cstring>

namespace moxtail::platform {

namespace linux_x11 {

Result<OpenConnection> open_connection(const std::string& display) {
    int screen_number = 0;
    Connection connection(xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_number));
    // The name serves only the error text; with an empty argument it is $DISPLAY, or empty when
    // that is unset.
    std::string name = display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : display;
    if (xcb_connection_has_error(connection.get()))
        return fail("cannot open X display " + name);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // xcb_connect chose screen_number from the display name; the roots are walked that far, and
    // running out means that screen does not exist.
    for (int i = 0; i < screen_number && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return fail("cannot open X display " + name);
    xcb_window_t root = screens.data->root;
    return OpenConnection{std::move(connection), root};
}

} // namespace linux_x11

using namespace linux_x11;

struct Desktop::Impl {
    Connection connection;
    xcb_window_t root = 0;
    bool has_monitor_list = false; // RandR 1.5 or later

    bool broken() const { return xcb_connection_has_error(connection.get()) != 0; }

    double scale_factor() {
        auto cookie =
            xcb_get_property(connection.get(), 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.get(), cookie, nullptr));
        if (!reply)
            return 1.0;
        auto text = static_cast<const char*>(xcb_get_property_value(reply.get()));
        int length = xcb_get_property_value_length(reply.get());
        return xft_scale_factor(std::string_view(text, static_cast<std::size_t>(length))).value_or(1.0);
    }

    std::vector<MonitorInfo> randr_monitors() {
        std::vector<MonitorInfo> found;
        // The final 1 asks only for active monitors.
        auto cookie = xcb_randr_get_monitors(connection.get(), root, 1);
        Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(connection.get(), cookie, nullptr));
        if (!reply)
            return found;
        std::vector<xcb_get_atom_name_cookie_t> names;
        // Every name request is sent before any reply is awaited, so the names cost one round trip
        // rather than one per monitor.
        for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
             xcb_randr_monitor_info_next(&it)) {
            const auto* info = it.data;
            // The scale factor starts at 1 here; monitors() overwrites it for every entry.
            found.push_back({"", info->x, info->y, info->width, info->height, 1.0, info->primary != 0});
            names.push_back(xcb_get_atom_name(connection.get(), info->name));
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(connection.get(), names[i], nullptr));
            // A monitor whose name cannot be read keeps an empty name, which adopt_scale_factors
            // never matches by name.
            if (name)
                found[i].name.assign(xcb_get_atom_name_name(name.get()),
                                     static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
        }
        return found;
    }

    std::vector<MonitorInfo> whole_screen() {
        auto cookie = xcb_get_geometry(connection.get(), root);
        Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(connection.get(), cookie, nullptr));
        if (!reply)
            return {};
        // The root window's size stands for one primary monitor at the origin named screen.
        return {{"screen", 0, 0, reply->width, reply->height, 1.0, true}};
    }
};

Desktop::Desktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Desktop::~Desktop() = default;

Result<std::unique_ptr<Desktop>> Desktop::open(const std::string& display) {
    auto opened = open_connection(display);
    if (!opened)
        return opened.error();
    auto impl = std::make_unique<Impl>();
    impl->connection = std::move(opened->connection);
    impl->root = opened->root;
    const auto* randr = xcb_get_extension_data(impl->connection.get(), &xcb_randr_id);
    if (randr && randr->present) {
        auto cookie = xcb_randr_query_version(impl->connection.get(), 1, 5);
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(impl->connection.get(), cookie, nullptr));
        // A missing reply leaves has_monitor_list false, so monitors() uses the root geometry.
        impl->has_monitor_list = version && (version->major_version > 1 || version->minor_version >= 5);
    }
    return std::unique_ptr<Desktop>(new Desktop(std::move(impl)));
}

Result<std::vector<MonitorInfo>> Desktop::monitors() {
    std::vector<MonitorInfo> found;
    if (m_impl->has_monitor_list)
        found = m_impl->randr_monitors();
    // An empty RandR list, from a failed request or a server with no monitors, falls back to the
    // whole screen.
    if (found.empty())
        found = m_impl->whole_screen();
    double scale = m_impl->scale_factor();
    // The requests above turn a missing reply into an empty list or the scale 1; only here does a
    // broken connection become an error instead of a list built from missing replies.
    if (m_impl->broken())
        return fail("cannot list the monitors: the X connection is broken");
    for (auto& monitor : found)
        monitor.scale_factor = scale;
    return found;
}

Result<PhysicalPoint> Desktop::cursor_position() {
    auto cookie = xcb_query_pointer(m_impl->connection.get(), m_impl->root);
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(m_impl->connection.get(), cookie, nullptr));
    if (!reply)
        return fail("cannot read the pointer position: the X connection is broken");
    return PhysicalPoint{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

} // namespace moxtail::platform
