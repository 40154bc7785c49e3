/*
 * Windows side of Desktop: the monitor list and the pointer position, read fresh from the system
 * on each call, with no kept state in Impl. monitors hands its vector to EnumDisplayMonitors
 * through the LPARAM, and add_monitor appends one entry per display. cursor_position reports
 * GetCursorPos in physical pixels.
 */
#include "platform/desktop.h"

#include <windows.h>
// shellscalingapi.h needs the types of windows.h.
#include <shellscalingapi.h>

namespace moxtail::platform {

struct Desktop::Impl {};

Desktop::Desktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Desktop::~Desktop() = default;

Result<std::unique_ptr<Desktop>> Desktop::open(const std::string&) {
    return std::unique_ptr<Desktop>(new Desktop(std::make_unique<Impl>()));
}

namespace {

// Returning TRUE keeps the enumeration going, so a monitor whose info cannot be read is skipped
// rather than ending the list.
BOOL CALLBACK add_monitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    auto* found = reinterpret_cast<std::vector<MonitorInfo>*>(data);
    MONITORINFOEXW info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(handle, &info))
        return TRUE;
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    // The scale is the effective horizontal DPI over 96, e.g. 144 gives 1.5. If the DPI query
    // fails, the monitor counts as 1.0.
    double scale = GetDpiForMonitor(handle, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y) == S_OK ? dpi_x / 96.0 : 1.0;
    const RECT& r = info.rcMonitor;
    // The name stays empty. Width and height come from the edges, e.g. left -1920 and right 0 give
    // a width of 1920.
    found->push_back({"", static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                      static_cast<int>(r.bottom - r.top), scale, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

} // namespace

Result<std::vector<MonitorInfo>> Desktop::monitors() {
    std::vector<MonitorInfo> found;
    if (!EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&found)))
        return fail("cannot list the monitors: EnumDisplayMonitors failed");
    return found;
}

Result<PhysicalPoint> Desktop::cursor_position() {
    POINT point{};
    if (!GetCursorPos(&point))
        return fail("cannot read the pointer position: GetCursorPos failed");
    return PhysicalPoint{static_cast<double>(point.x), static_cast<double>(point.y)};
}

} // namespace moxtail::platform
