#pragma once

#include "core/host_port.h"
#include "core/result.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxtail::platform {

// A point of the virtual desktop in physical pixels.
struct PhysicalPoint {
    double x = 0;
    double y = 0;
};

// Desktop queries on a private display connection: monitors and the pointer, in physical pixels, read afresh
// at every call. One thread at a time.
class Desktop {
public:
    // Thread: any. display names an X display; empty means $DISPLAY.
    // Fails with "cannot open X display <name>".
    static Result<std::unique_ptr<Desktop>> open(const std::string& display = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The monitors (RandR), the primary one flagged; without RandR monitors, the whole screen as one. Each has
    // the scale factor of the desktop's font resolution (Xft.dpi / 96, else 1).
    // Fails with "cannot list the monitors: the X connection is broken".
    Result<std::vector<MonitorInfo>> monitors();
    // Fails with "cannot read the pointer position: the X connection is broken".
    Result<PhysicalPoint> cursor_position();

private:
    struct Impl;
    explicit Desktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The monitor whose rectangle holds the point (right and bottom edges excluded), else nothing. Thread: any.
const MonitorInfo* monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y);
// The monitor flagged primary, else the first one, else nothing. Thread: any.
const MonitorInfo* primary_monitor(const std::vector<MonitorInfo>& monitors);
// Gives each monitor the scale factor of the host's monitor with the same name, else with the same rectangle,
// so that logical pixels agree with the ones the host places its windows in. Thread: any.
void adopt_scale_factors(std::vector<MonitorInfo>& monitors, const std::vector<MonitorInfo>& host_monitors);
// The scale factor that an X resource database text (the root window's RESOURCE_MANAGER) asks for with its
// Xft.dpi line, or nothing when it has none that is a positive number. Thread: any.
std::optional<double> xft_scale_factor(std::string_view resources);

} // namespace moxtail::platform
