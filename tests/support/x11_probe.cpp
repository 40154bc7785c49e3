// Small X11 queries for the end-to-end tests:
//   x11_probe owner <selection>     exit 0 when the selection has an owner
//   x11_probe focus                 print the focused window id (decimal)
//   x11_probe window <title>        print the id of the first viewable client window with that WM_NAME
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// With only_if_exists 0 the name is interned even if new, and a failed reply gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Reads up to 1024 four-byte units of WM_NAME of any type, and returns an empty string when the
// property is absent or empty.
std::string name_of(xcb_connection_t* c, xcb_window_t w) {
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string name;
    if (reply && xcb_get_property_value_length(reply) > 0)
        name.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return name;
}

// Only a mapped window whose ancestors are all mapped counts; a failed reply counts as not shown.
bool viewable(xcb_connection_t* c, xcb_window_t w) {
    auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return shown;
}

// Depth-first search where the root, at depth 0, is never matched. Windows at depths 1 to 4 are
// compared, but the children of a depth-4 window are never queried, so deeper client windows are
// not found. The first match in tree order wins.
xcb_window_t find(xcb_connection_t* c, xcb_window_t w, const std::string& title, int depth) {
    if (depth > 0 && name_of(c, w) == title && viewable(c, w))
        return w;
    if (depth > 3)
        return XCB_NONE;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (!tree)
        return XCB_NONE;
    xcb_window_t found = XCB_NONE;
    xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
        found = find(c, children[i], title, depth + 1);
    std::free(tree);
    return found;
}

} // namespace

// Exit statuses: 2 when no command is given, 3 when the connection fails, 1 when the query finds
// nothing or the command and arguments do not match.
int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    const std::string command = argv[1];
    int status = 1;
    if (command == "owner" && argc == 3) {
        auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, argv[2])), nullptr);
        // A missing reply counts the same as no owner.
        status = reply && reply->owner != XCB_NONE ? 0 : 1;
        std::free(reply);
    } else if (command == "focus") {
        auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        if (reply) {
            std::printf("%u\n", reply->focus);
            status = 0;
        }
        std::free(reply);
    } else if (command == "window" && argc == 3) {
        // Only the first screen's root is searched.
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_window_t w = find(c, root, argv[2], 0);
        if (w != XCB_NONE) {
            std::printf("%u\n", w);
            status = 0;
        }
    }
    xcb_disconnect(c);
    return status;
}
