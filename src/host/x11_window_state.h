#pragma once

class QWindow;

namespace moxtail::host::x11 {

// _NET_WM_STATE entries that Qt has no window flag for. Before the window is mapped the property is written
// (Qt merges it with its own states at map time); on a mapped window the window manager is asked.
// Thread: event loop. No-ops off X11.
void set_skip_taskbar(QWindow* window, bool skip);
void set_above(QWindow* window, bool above);

// Whether a compositing manager runs on the default screen (transparent pixels are black without one).
bool compositor_running();

} // namespace moxtail::host::x11
