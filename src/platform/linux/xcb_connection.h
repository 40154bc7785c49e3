#pragma once

#include "core/result.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace moxtail::platform::linux_x11 {

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Replies of xcb are malloc'ed.
struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, ReplyFree>;

struct OpenConnection {
    Connection connection;
    xcb_window_t root = 0;
};

// A private connection to display (empty: $DISPLAY) and the root window of its default screen.
// Fails with "cannot open X display <name>".
Result<OpenConnection> open_connection(const std::string& display);

} // namespace moxtail::platform::linux_x11
